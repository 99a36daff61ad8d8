/*
 * Passes ranking pages and score upload answers from the transport to the caller's delegate,
 * replacing the sender with this interface.
 */
#include "BKInterfaceRank.h"

BKInterfaceRank* BKInterfaceRank::create() {
    return engine::autoreleased(new BKInterfaceRank);
}

BKInterfaceRank::BKInterfaceRank() : m_transform(BKNetTransformRank::create()) {
    m_transform->setDelegate(this);
}

// Both links are cut before the cancel, so no late answer travels through this half-destroyed
// object to the caller.
BKInterfaceRank::~BKInterfaceRank() {
    m_delegate = nullptr;
    m_transform->setDelegate(nullptr);
    m_transform->cancelAllRequests();
}

void BKInterfaceRank::getRankingDidFinished(const BKDataRcvLevelRanking& record,
                                            BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->getRankingDidFinished(record, this);
    }
}

void BKInterfaceRank::uploadScoreDidFinished(const BKDataRcv& record,
                                             BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->uploadScoreDidFinished(record, this);
    }
}
