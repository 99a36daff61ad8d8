#pragma once

#include "BKInterfaceUploadDelegate.h"
#include "BKNetInterface.h"
#include "BKNetTransformUpload.h"

/// What screens and the account call for the upload area: each operation forwards to the
/// area's transport, and each answer comes back to the caller's delegate with this interface.
/// Destroying the interface silences and cancels everything in flight.
class BKInterfaceUpload : public BKNetInterface, public BKInterfaceUploadDelegate {
public:
    /// A new autoreleased interface.
    static BKInterfaceUpload* create();
    BKInterfaceUpload();

    /// Receives the answers; not retained.
    BKInterfaceUploadDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceUploadDelegate* delegate) { m_delegate = delegate; }
    /// The transport behind the interface.
    BKNetTransformUpload* getTransform() const { return m_transform.get(); }

    /// The push-notification token; sent at once.
    void uploadToken(const BKDataSendUploadToken& send) { m_transform->uploadToken(send); }
    void cancelUploadToken() { m_transform->cancelUploadToken(); }
    /// Binds the social-network account; waits for a login.
    void uploadFacebook(const BKDataSendBindFacebook& send) { m_transform->uploadFacebook(send); }
    void cancelUploadFacebook() { m_transform->cancelUploadFacebook(); }

    void uploadTokenDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                 BKNetInterface* interface) override;

protected:
    ~BKInterfaceUpload() override;

private:
    engine::RefPtr<BKNetTransformUpload> m_transform;
    BKInterfaceUploadDelegate* m_delegate = nullptr;
};
