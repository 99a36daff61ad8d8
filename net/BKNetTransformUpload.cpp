/*
 * Sends the device token and the social-network binding on separate slots, so one can run while
 * the other waits. The outcome returns through didAnswer, which picks the record type and delegate
 * method by slot.
 */
#include "BKNetTransformUpload.h"

#include "BKDefaults.h"
#include "BKJsonParser.h"
#include "BKNetWrapper.h"

BKNetTransformUpload* BKNetTransformUpload::create() {
    return engine::autoreleased(new BKNetTransformUpload);
}

void BKNetTransformUpload::uploadToken(const BKDataSendUploadToken& send) {
    // The false lets the token go out before any login; the body identifies the device by its
    // deviceid.
    startRequest(kSlotUploadToken, BKNetWrapper::kPathUploadToken, send,
                 BKNetWrapper::uploadTokenBody(send), false);
}

void BKNetTransformUpload::cancelUploadToken() {
    cancelRequest(kSlotUploadToken);
}

void BKNetTransformUpload::uploadFacebook(const BKDataSendBindFacebook& send) {
    // Waits for a login, unlike the token.
    startRequest(kSlotUploadFacebook, BKNetWrapper::kPathBindFacebook, send,
                 BKNetWrapper::bindFacebookBody(send), true);
}

void BKNetTransformUpload::cancelUploadFacebook() {
    cancelRequest(kSlotUploadFacebook);
}

void BKNetTransformUpload::didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) {
    const std::string& text = request->getResponse().data;
    switch (slot) {
    // The token's answer is just a result, while the binding's has members of its own and needs
    // its own parser.
    case kSlotUploadToken: {
        BKDataRcv record;
        if (succeeded) {
            BKJsonParser::parseResult(text, record);
        }
        m_delegate->uploadTokenDidFinish(record, nullptr);
        break;
    }
    case kSlotUploadFacebook: {
        BKDataRcvBindFacebook record;
        if (succeeded) {
            BKJsonParser::parseBindFacebook(text, record);
        }
        m_delegate->uploadFacebookDidFinish(record, nullptr);
        break;
    }
    default:
        break;
    }
}
