/*
 * Passes login progress and the login answer from the transport to the caller's delegate, with
 * this interface as the sender.
 */
#include "BKInterfaceLogin.h"

BKInterfaceLogin* BKInterfaceLogin::create() {
    return engine::autoreleased(new BKInterfaceLogin);
}

BKInterfaceLogin::BKInterfaceLogin() : m_transform(BKNetTransformLogin::create()) {
    m_transform->setDelegate(this);
}

BKInterfaceLogin::~BKInterfaceLogin() {
    m_delegate = nullptr;
    // Detaching before cancelling keeps a cancelled request from calling back into an object that
    // is being destroyed.
    m_transform->setDelegate(nullptr);
    m_transform->cancelAllRequests();
}

void BKInterfaceLogin::loginProgressDidChanged(double progress, BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->loginProgressDidChanged(progress, this);
    }
}

void BKInterfaceLogin::loginDidFinished(const BKDataRcvLogin& record,
                                        BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->loginDidFinished(record, this);
    }
}
