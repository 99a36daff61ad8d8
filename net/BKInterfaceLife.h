#pragma once

#include "BKInterfaceLifeDelegate.h"
#include "BKNetInterface.h"
#include "BKNetTransformLife.h"

/// What screens and the account call for the life area: each operation forwards to the
/// area's transport, and each answer comes back to the caller's delegate with this interface.
/// Destroying the interface silences and cancels everything in flight.
class BKInterfaceLife : public BKNetInterface, public BKInterfaceLifeDelegate {
public:
    /// A new autoreleased interface.
    static BKInterfaceLife* create();
    BKInterfaceLife();

    /// Receives the answers; not retained.
    BKInterfaceLifeDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceLifeDelegate* delegate) { m_delegate = delegate; }
    /// The transport behind the interface.
    BKNetTransformLife* getTransform() const { return m_transform.get(); }

    /// Asks friends (social-network ids in uids) for lives.
    void askLife(const BKDataSendAskLife& send) { m_transform->askLife(send); }
    void cancelAskLife() { m_transform->cancelAskLife(); }
    /// Gives lives to friends (game user ids in uids).
    void sendLife(const BKDataSendAskLife& send) { m_transform->sendLife(send); }
    void cancelSendLife() { m_transform->cancelSendLife(); }
    /// Accepts the lives of friends (game user ids in uids).
    void confirmLife(const BKDataSendAskLife& send) { m_transform->confirmLife(send); }
    void cancelConfirmLife() { m_transform->cancelConfirmLife(); }
    /// Friends who asked the player for a life.
    void lifeRequests(const BKDataSend& send) { m_transform->lifeRequests(send); }
    void cancelLifeRequests() { m_transform->cancelLifeRequests(); }
    /// Friends who gave the player a life.
    void lifeReceives(const BKDataSend& send) { m_transform->lifeReceives(send); }
    void cancelLifeReceives() { m_transform->cancelLifeReceives(); }

    void askLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void sendLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void confirmLifeDidFinish(const BKDataRcvLifeConfirms& record,
                              BKNetInterface* interface) override;
    void lifeRequestsDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override;
    void lifeReceivesDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override;

protected:
    ~BKInterfaceLife() override;

private:
    engine::RefPtr<BKNetTransformLife> m_transform;
    BKInterfaceLifeDelegate* m_delegate = nullptr;
};
