#pragma once

#include "BKInterfaceRankDelegate.h"
#include "BKNetTransform.h"

/// The ranking transport: friend ranking pages (cached) and score uploads; both wait for a login.
/// Reports to a `BKInterfaceRankDelegate` with no interface; the owning interface adds itself.
class BKNetTransformRank : public BKNetTransform {
public:
    /// Slots of the requests.
    static constexpr int kSlotGetRanking = 0;
    static constexpr int kSlotUploadScore = 1;

    /// A new autoreleased transport.
    static BKNetTransformRank* create();

    /// Receives the answers; not retained.
    BKInterfaceRankDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKInterfaceRankDelegate* delegate) { m_delegate = delegate; }

    /// One page of a level's friend ranking; answered from the cache for 600 s.
    void getRanking(const BKDataSendRanking& send);
    void cancelGetRanking();
    /// A best time of one level.
    void uploadScore(const BKDataSendScore& send);
    void cancelUploadScore();

protected:
    BKNetTransformRank() = default;
    bool hasDelegate() const override { return m_delegate != nullptr; }
    void didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) override;

private:
    BKInterfaceRankDelegate* m_delegate = nullptr;
};
