/*
 * Passes the answers to token and account uploads from the transport to the caller's delegate,
 * putting this interface in as the sender.
 */
#include "BKInterfaceUpload.h"

BKInterfaceUpload* BKInterfaceUpload::create() {
    return engine::autoreleased(new BKInterfaceUpload);
}

BKInterfaceUpload::BKInterfaceUpload() : m_transform(BKNetTransformUpload::create()) {
    m_transform->setDelegate(this);
}

BKInterfaceUpload::~BKInterfaceUpload() {
    m_delegate = nullptr;
    // The transport keeps only a raw pointer here; clearing it matters if someone else still
    // retains the transport.
    m_transform->setDelegate(nullptr);
    m_transform->cancelAllRequests();
}

void BKInterfaceUpload::uploadTokenDidFinish(const BKDataRcv& record,
                                             BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->uploadTokenDidFinish(record, this);
    }
}

void BKInterfaceUpload::uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                                BKNetInterface* /*interface*/) {
    if (m_delegate != nullptr) {
        m_delegate->uploadFacebookDidFinish(record, this);
    }
}
