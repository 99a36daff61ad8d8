#pragma once

#include "BKInterfaceLoginDelegate.h"
#include "BKNetTransform.h"

/// The login transport: one slot, sent at once (it is the login).
/// Reports to a `BKInterfaceLoginDelegate` with no interface; the owning interface adds itself.
class BKNetTransformLogin : public BKNetTransform {
public:
    /// Slots of the requests.
    static constexpr int kSlotLogin = 0;

    /// A new autoreleased transport.
    static BKNetTransformLogin* create();

    /// Receives the answers; not retained.
    BKInterfaceLoginDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceLoginDelegate* delegate) { m_delegate = delegate; }

    /// The login; sent at once.
    void login(const BKDataSendLogin& send);
    void cancelLogin();

    /// Forwards the login's transfer progress.
    void progressDidChanged(SHSupports::SHHttpRequest* request) override;

protected:
    BKNetTransformLogin() = default;
    bool hasDelegate() const override { return m_delegate != nullptr; }
    void didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) override;

private:
    BKInterfaceLoginDelegate* m_delegate = nullptr;
};
