/*
 * Relays answers of the life calls from the transport to the caller's delegate. The object
 * registers itself as the transport's delegate, and each callback passes the record on unchanged,
 * naming this interface as the sender. Without a delegate the answer is dropped.
 */
#include "BKInterfaceLife.h"

BKInterfaceLife* BKInterfaceLife::create() {
    return engine::autoreleased(new BKInterfaceLife);
}

BKInterfaceLife::BKInterfaceLife() : m_transform(BKNetTransformLife::create()) {
    m_transform->setDelegate(this);
}

// The caller's delegate goes first, so nothing reaches it while requests are being cancelled. The
// transport holds a plain pointer to this object and may be retained elsewhere, so it must be
// detached too.
BKInterfaceLife::~BKInterfaceLife() {
    m_delegate = nullptr;
    m_transform->setDelegate(nullptr);
    m_transform->cancelAllRequests();
}

void BKInterfaceLife::askLifeDidFinish(const BKDataRcv& record, BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->askLifeDidFinish(record, this);
    }
}

void BKInterfaceLife::sendLifeDidFinish(const BKDataRcv& record, BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->sendLifeDidFinish(record, this);
    }
}

void BKInterfaceLife::confirmLifeDidFinish(const BKDataRcvLifeConfirms& record,
                                           BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->confirmLifeDidFinish(record, this);
    }
}

void BKInterfaceLife::lifeRequestsDidFinish(const BKDataRcvLifeAsk& record,
                                            BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->lifeRequestsDidFinish(record, this);
    }
}

void BKInterfaceLife::lifeReceivesDidFinish(const BKDataRcvLifeAsk& record,
                                            BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->lifeReceivesDidFinish(record, this);
    }
}
