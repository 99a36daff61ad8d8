/*
 * Turns each lives operation into a startRequest call on its own slot, and each outcome back into
 * a record for the delegate. The five slots are independent, so a poll does not cancel a gift
 * under way, while repeating an operation replaces its earlier request. All of them pass true for
 * waitsForLogin, so without a login they stay held in the base class until one ends.
 */
#include "BKNetTransformLife.h"

#include "BKDefaults.h"
#include "BKJsonParser.h"
#include "BKNetWrapper.h"

BKNetTransformLife* BKNetTransformLife::create() {
    return engine::autoreleased(new BKNetTransformLife);
}

void BKNetTransformLife::askLife(const BKDataSendAskLife& send) {
    startRequest(kSlotAskLife, BKNetWrapper::kPathAskLife, send, BKNetWrapper::askLifeBody(send),
                 true);
}

void BKNetTransformLife::cancelAskLife() {
    cancelRequest(kSlotAskLife);
}

void BKNetTransformLife::sendLife(const BKDataSendAskLife& send) {
    // Giving and accepting share one body format; only the path and the slot tell them apart.
    startRequest(kSlotSendLife, BKNetWrapper::kPathSendLife, send, BKNetWrapper::giveLifeBody(send),
                 true);
}

void BKNetTransformLife::cancelSendLife() {
    cancelRequest(kSlotSendLife);
}

void BKNetTransformLife::confirmLife(const BKDataSendAskLife& send) {
    startRequest(kSlotConfirmLife, BKNetWrapper::kPathConfirmLife, send,
                 BKNetWrapper::giveLifeBody(send), true);
}

void BKNetTransformLife::cancelConfirmLife() {
    cancelRequest(kSlotConfirmLife);
}

void BKNetTransformLife::lifeRequests(const BKDataSend& send) {
    // With an empty body the POST carries just the common parameters, which include the user and
    // session ids.
    startRequest(kSlotLifeRequests, BKNetWrapper::kPathLifeRequests, send, std::string(), true);
}

void BKNetTransformLife::cancelLifeRequests() {
    cancelRequest(kSlotLifeRequests);
}

void BKNetTransformLife::lifeReceives(const BKDataSend& send) {
    startRequest(kSlotLifeReceives, BKNetWrapper::kPathLifeReceives, send, std::string(), true);
}

void BKNetTransformLife::cancelLifeReceives() {
    cancelRequest(kSlotLifeReceives);
}

// Called from the base class's answer, which has just checked hasDelegate, so m_delegate is used
// without a test here. A failed request skips the parser and still reports, with the record at its
// defaults, so the caller hears the end of every request that was not cancelled or replaced.
void BKNetTransformLife::didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) {
    const std::string& text = request->getResponse().data;
    switch (slot) {
    case kSlotAskLife: {
        BKDataRcv record;
        if (succeeded) {
            BKJsonParser::parseResult(text, record);
        }
        m_delegate->askLifeDidFinish(record, nullptr);
        break;
    }
    case kSlotSendLife: {
        BKDataRcv record;
        if (succeeded) {
            BKJsonParser::parseResult(text, record);
        }
        m_delegate->sendLifeDidFinish(record, nullptr);
        break;
    }
    // Accepting has its own record type and parser, unlike asking and giving, which read just the
    // result.
    case kSlotConfirmLife: {
        BKDataRcvLifeConfirms record;
        if (succeeded) {
            BKJsonParser::parseLifeConfirms(text, record);
        }
        m_delegate->confirmLifeDidFinish(record, nullptr);
        break;
    }
    // Both polls parse into the same record type and differ in the delegate method called.
    case kSlotLifeRequests: {
        BKDataRcvLifeAsk record;
        if (succeeded) {
            BKJsonParser::parseLifeAsk(text, record);
        }
        m_delegate->lifeRequestsDidFinish(record, nullptr);
        break;
    }
    case kSlotLifeReceives: {
        BKDataRcvLifeAsk record;
        if (succeeded) {
            BKJsonParser::parseLifeAsk(text, record);
        }
        m_delegate->lifeReceivesDidFinish(record, nullptr);
        break;
    }
    default:
        break;
    }
}
