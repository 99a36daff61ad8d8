/*
 * Fetches ranking pages and uploads scores, each on its own slot, so neither cancels the other.
 * Both are held until a login when one is needed, and both report through didAnswer, with a
 * default record on failure.
 */
#include "BKNetTransformRank.h"

#include "BKDefaults.h"
#include "BKJsonParser.h"
#include "BKNetWrapper.h"

BKNetTransformRank* BKNetTransformRank::create() {
    return engine::autoreleased(new BKNetTransformRank);
}

void BKNetTransformRank::getRanking(const BKDataSendRanking& send) {
    // The positive cache time makes startRequest turn on result caching. One slot serves all
    // levels and pages, so asking for another page while one is in flight cancels the earlier
    // request.
    startRequest(kSlotGetRanking, BKNetWrapper::kPathRanking, send, BKNetWrapper::rankingBody(send),
                 true, BKDefaults::kRankingCacheSeconds);
}

void BKNetTransformRank::cancelGetRanking() {
    cancelRequest(kSlotGetRanking);
}

void BKNetTransformRank::uploadScore(const BKDataSendScore& send) {
    // No cache time is passed, so the default of 0 leaves caching off for uploads.
    startRequest(kSlotUploadScore, BKNetWrapper::kPathUploadScore, send,
                 BKNetWrapper::uploadScoreBody(send), true);
}

void BKNetTransformRank::cancelUploadScore() {
    cancelRequest(kSlotUploadScore);
}

void BKNetTransformRank::didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) {
    const std::string& text = request->getResponse().data;
    switch (slot) {
    case kSlotGetRanking: {
        BKDataRcvLevelRanking record;
        if (succeeded) {
            BKJsonParser::parseRanking(text, record);
        }
        m_delegate->getRankingDidFinished(record, nullptr);
        break;
    }
    case kSlotUploadScore: {
        BKDataRcv record;
        if (succeeded) {
            BKJsonParser::parseResult(text, record);
        }
        m_delegate->uploadScoreDidFinished(record, nullptr);
        break;
    }
    default:
        break;
    }
}
