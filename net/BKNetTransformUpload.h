#pragma once

#include "BKInterfaceUploadDelegate.h"
#include "BKNetTransform.h"

/// The upload transport: the device token (sent at once) and the social-network binding.
/// Reports to a `BKInterfaceUploadDelegate` with no interface; the owning interface adds itself.
class BKNetTransformUpload : public BKNetTransform {
public:
    /// Slots of the requests.
    static constexpr int kSlotUploadToken = 0;
    static constexpr int kSlotUploadFacebook = 1;

    /// A new autoreleased transport.
    static BKNetTransformUpload* create();

    /// Receives the answers; not retained.
    BKInterfaceUploadDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceUploadDelegate* delegate) { m_delegate = delegate; }

    /// The push-notification token; sent at once.
    void uploadToken(const BKDataSendUploadToken& send);
    void cancelUploadToken();
    /// Binds the social-network account; waits for a login.
    void uploadFacebook(const BKDataSendBindFacebook& send);
    void cancelUploadFacebook();

protected:
    BKNetTransformUpload() = default;
    bool hasDelegate() const override { return m_delegate != nullptr; }
    void didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) override;

private:
    BKInterfaceUploadDelegate* m_delegate = nullptr;
};
