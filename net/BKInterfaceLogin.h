#pragma once

#include "BKInterfaceLoginDelegate.h"
#include "BKNetInterface.h"
#include "BKNetTransformLogin.h"

/// What screens and the account call for the login area: each operation forwards to the
/// area's transport, and each answer comes back to the caller's delegate with this interface.
/// Destroying the interface silences and cancels everything in flight.
class BKInterfaceLogin : public BKNetInterface, public BKInterfaceLoginDelegate {
public:
    /// A new autoreleased interface.
    static BKInterfaceLogin* create();
    BKInterfaceLogin();

    /// Receives the answers; not retained.
    BKInterfaceLoginDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceLoginDelegate* delegate) { m_delegate = delegate; }
    /// The transport behind the interface.
    BKNetTransformLogin* getTransform() const { return m_transform.get(); }

    /// The login; sent at once.
    void login(const BKDataSendLogin& send) { m_transform->login(send); }
    void cancelLogin() { m_transform->cancelLogin(); }

    void loginProgressDidChanged(double progress, BKNetInterface* interface) override;
    void loginDidFinished(const BKDataRcvLogin& record, BKNetInterface* interface) override;

protected:
    ~BKInterfaceLogin() override;

private:
    engine::RefPtr<BKNetTransformLogin> m_transform;
    BKInterfaceLoginDelegate* m_delegate = nullptr;
};
