#pragma once

#include "BKInterfaceLifeDelegate.h"
#include "BKNetTransform.h"

/// The lives transport: asking, giving and accepting lives and the two polls; all wait for a login.
/// Reports to a `BKInterfaceLifeDelegate` with no interface; the owning interface adds itself.
class BKNetTransformLife : public BKNetTransform {
public:
    /// Slots of the requests.
    static constexpr int kSlotAskLife = 0;
    static constexpr int kSlotSendLife = 1;
    static constexpr int kSlotConfirmLife = 2;
    static constexpr int kSlotLifeRequests = 3;
    static constexpr int kSlotLifeReceives = 4;

    /// A new autoreleased transport.
    static BKNetTransformLife* create();

    /// Receives the answers; not retained.
    BKInterfaceLifeDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceLifeDelegate* delegate) { m_delegate = delegate; }

    /// Asks friends (social-network ids in uids) for lives.
    void askLife(const BKDataSendAskLife& send);
    void cancelAskLife();
    /// Gives lives to friends (game user ids in uids).
    void sendLife(const BKDataSendAskLife& send);
    void cancelSendLife();
    /// Accepts the lives of friends (game user ids in uids).
    void confirmLife(const BKDataSendAskLife& send);
    void cancelConfirmLife();
    /// Friends who asked the player for a life.
    void lifeRequests(const BKDataSend& send);
    void cancelLifeRequests();
    /// Friends who gave the player a life.
    void lifeReceives(const BKDataSend& send);
    void cancelLifeReceives();

protected:
    BKNetTransformLife() = default;
    bool hasDelegate() const override { return m_delegate != nullptr; }
    void didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) override;

private:
    BKInterfaceLifeDelegate* m_delegate = nullptr;
};
