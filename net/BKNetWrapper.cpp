/*
 * Builds form-encoded POST requests for the transports. A body function writes an endpoint's own
 * parameters, and createPostRequest joins them to the common ones, adds the path to the base URL
 * and sets the tag, delegate and time-outs. Text values go through enc, while numbers are written
 * directly. The base URL is shared by the whole program, so changing it affects the requests built
 * afterwards, not those already made.
 */
#include "BKNetWrapper.h"

#include "BKDefaults.h"
#include "SHUrlEncoding.h"
#include "VelorakBuildSettings.h"

#include <cstdio>
#include <string_view>

using SHSupports::SHUrlEncoding;

namespace {

// The static is set up on first use, and the reference returned is writable, which is how
// setBaseURL changes it.
std::string& baseURL() {
    static std::string url = velorak::settings::kServerUrl;
    return url;
}

std::string enc(std::string_view text) {
    return SHUrlEncoding::encoding(text);
}

/// A number the way printf's "%f" writes it (six places).
std::string sixPlaces(double value) {
    // The largest double needs 309 digits before the point, so with sign, point, six places and
    // terminator it still fits in 512. A value of 12.5 becomes "12.500000".
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace

const std::string& BKNetWrapper::getBaseURL() {
    return baseURL();
}

void BKNetWrapper::setBaseURL(const std::string& url) {
    baseURL() = url.empty() ? std::string(velorak::settings::kServerUrl) : url;
}

std::string BKNetWrapper::commonParameters(const BKDataSend& send) {
    return "lang=" + enc(send.lang) + "&devicetype=" + std::to_string(kDeviceType) +
           "&userid=" + std::to_string(send.userid) + "&sessionid=" + enc(send.sessionid) +
           "&version=" + enc(send.version);
}

// The tag carries the slot number, which the transport reads back to find the entry an outcome
// belongs to.
SHSupports::SHHttpRequest*
BKNetWrapper::createPostRequest(const std::string& path, const BKDataSend& send,
                                const std::string& body,
                                SHSupports::SHHttpRequestDelegate* delegate, int tag) {
    SHSupports::SHHttpRequest* request =
        SHSupports::SHHttpRequest::requestWithURL(getBaseURL() + path, delegate);
    if (request == nullptr) {
        return nullptr;
    }
    const std::string common = commonParameters(send);
    request->setTag(tag);
    request->setIsPostMethod(true);
    // The "&" is added just when there is a body: "fuids=7" gives "fuids=7&lang=…", and an empty
    // body gives "lang=…" with no stray separator in front.
    request->setPostData(body.empty() ? common : body + "&" + common);
    // A stalled server must not keep a request (and the first screen's login) running for ever.
    request->setConnectTimeout(BKDefaults::kServerConnectTimeoutSeconds);
    request->setTimeout(BKDefaults::kServerTimeoutSeconds);
    return request;
}

std::string BKNetWrapper::loginBody(const BKDataSendLogin& send) {
    return "country=" + enc(send.country) + "&deviceid=" + enc(send.deviceid) +
           "&mac=" + enc(send.mac) + "&nickname=" + enc(send.nickname);
}

std::string BKNetWrapper::uploadTokenBody(const BKDataSendUploadToken& send) {
    return "token=" + enc(send.token) + "&deviceid=" + enc(send.deviceid);
}

std::string BKNetWrapper::bindFacebookBody(const BKDataSendBindFacebook& send) {
    return "facebookuid=" + enc(send.facebookuid) + "&accesstoken=" + enc(send.accesstoken) +
           "&expirationdate=" + sixPlaces(send.expirationdate) + "&fbuids=" + enc(send.fbuids) +
           "&nickname=" + enc(send.nickname);
}

// The same uids field is sent as "fbuids" here and as "fuids" by giveLifeBody, so the caller must
// fill it with the kind of id the endpoint expects.
std::string BKNetWrapper::askLifeBody(const BKDataSendAskLife& send) {
    return "fbuids=" + enc(send.uids);
}

std::string BKNetWrapper::giveLifeBody(const BKDataSendAskLife& send) {
    return "fuids=" + enc(send.uids);
}

std::string BKNetWrapper::rankingBody(const BKDataSendRanking& send) {
    return "lv=" + std::to_string(send.lv) + "&page=" + std::to_string(send.page);
}

std::string BKNetWrapper::uploadScoreBody(const BKDataSendScore& send) {
    // The score is sent with six decimal places, so finer differences are rounded away.
    return "lv=" + std::to_string(send.lv) + "&score=" + sixPlaces(send.score);
}
