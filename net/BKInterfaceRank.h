#pragma once

#include "BKInterfaceRankDelegate.h"
#include "BKNetInterface.h"
#include "BKNetTransformRank.h"

/// What screens and the account call for the rank area: each operation forwards to the
/// area's transport, and each answer comes back to the caller's delegate with this interface.
/// Destroying the interface silences and cancels everything in flight.
class BKInterfaceRank : public BKNetInterface, public BKInterfaceRankDelegate {
public:
    /// A new autoreleased interface.
    static BKInterfaceRank* create();
    BKInterfaceRank();

    /// Receives the answers; not retained.
    BKInterfaceRankDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceRankDelegate* delegate) { m_delegate = delegate; }
    /// The transport behind the interface.
    BKNetTransformRank* getTransform() const { return m_transform.get(); }

    /// One page of a level's friend ranking; answered from the cache for 600 s.
    void getRanking(const BKDataSendRanking& send) { m_transform->getRanking(send); }
    void cancelGetRanking() { m_transform->cancelGetRanking(); }
    /// A best time of one level.
    void uploadScore(const BKDataSendScore& send) { m_transform->uploadScore(send); }
    void cancelUploadScore() { m_transform->cancelUploadScore(); }

    void getRankingDidFinished(const BKDataRcvLevelRanking& record,
                               BKNetInterface* interface) override;
    void uploadScoreDidFinished(const BKDataRcv& record, BKNetInterface* interface) override;

protected:
    ~BKInterfaceRank() override;

private:
    engine::RefPtr<BKNetTransformRank> m_transform;
    BKInterfaceRankDelegate* m_delegate = nullptr;
};
