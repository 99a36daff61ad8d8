/*
 * Sends the login through the base class's single slot and reports its progress and its outcome to
 * the delegate. A second login call cancels the first, which then reports nothing.
 */
#include "BKNetTransformLogin.h"

#include "BKDefaults.h"
#include "BKJsonParser.h"
#include "BKNetWrapper.h"

BKNetTransformLogin* BKNetTransformLogin::create() {
    return engine::autoreleased(new BKNetTransformLogin);
}

void BKNetTransformLogin::login(const BKDataSendLogin& send) {
    // The false sends it at once; held for a login, it would wait for itself.
    startRequest(kSlotLogin, BKNetWrapper::kPathLogin, send, BKNetWrapper::loginBody(send), false);
}

void BKNetTransformLogin::cancelLogin() {
    cancelRequest(kSlotLogin);
}

// Progress does not pass through the base class's answer, so the delegate is tested here.
void BKNetTransformLogin::progressDidChanged(SHSupports::SHHttpRequest* request) {
    if (m_delegate != nullptr) {
        m_delegate->loginProgressDidChanged(request->getResponse().progress, nullptr);
    }
}

void BKNetTransformLogin::didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) {
    const std::string& text = request->getResponse().data;
    switch (slot) {
    case kSlotLogin: {
        BKDataRcvLogin record;
        if (succeeded) {
            BKJsonParser::parseLogin(text, record);
        }
        m_delegate->loginDidFinished(record, nullptr);
        break;
    }
    default:
        break;
    }
}
