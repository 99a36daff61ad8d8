#pragma once

#include "BKDataSend.h"
#include "SHHttpRequest.h"

#include <string>

/// Builds the game server's requests: form-encoded POSTs to the server's base URL with the
/// parameters common to every call, and the body of each endpoint. Every value taken from
/// outside (host, server, player) is percent-encoded, so no value can add or replace a
/// parameter of the form.
class BKNetWrapper {
public:
    /// Device type of this platform, sent with every request.
    static constexpr int kDeviceType = 2;

    /// Endpoint paths, appended to the base URL as they are.
    static constexpr const char* kPathLogin = "/user/login/v1.0";
    static constexpr const char* kPathUploadToken = "/user/iospush/create/v1.0";
    static constexpr const char* kPathBindFacebook = "/friend/bind/facebook/v1.0";
    static constexpr const char* kPathAskLife = "/friend/asklife/v1.0";
    static constexpr const char* kPathSendLife = "/friend/givelife/v1.0";
    static constexpr const char* kPathConfirmLife = "/friend/givelife/accept/v1.0";
    static constexpr const char* kPathLifeRequests = "/friend/asklife/received/v1.0";
    static constexpr const char* kPathLifeReceives = "/friend/givelife/list/v1.0";
    static constexpr const char* kPathRanking = "/ranking/level/friend/v1.0";
    static constexpr const char* kPathUploadScore = "/ranking/upload/levelscore/v1.0";

    /// An autoreleased POST request to base URL + path with body followed by the common
    /// parameters of send, tagged with tag and reporting to delegate, with the server time-outs
    /// set; null when no request can be made. The caller sends it.
    static SHSupports::SHHttpRequest*
    createPostRequest(const std::string& path, const BKDataSend& send, const std::string& body,
                      SHSupports::SHHttpRequestDelegate* delegate, int tag);

    /// "lang=…&devicetype=2&userid=…&sessionid=…&version=…" of a record.
    static std::string commonParameters(const BKDataSend& send);

    /// The bodies of the endpoints (before the common parameters).
    static std::string loginBody(const BKDataSendLogin& send);
    static std::string uploadTokenBody(const BKDataSendUploadToken& send);
    static std::string bindFacebookBody(const BKDataSendBindFacebook& send);
    /// "fbuids=…": the social-network ids the host's request dialog returned.
    static std::string askLifeBody(const BKDataSendAskLife& send);
    /// "fuids=…": the friends' game user ids (giving and accepting lives).
    static std::string giveLifeBody(const BKDataSendAskLife& send);
    static std::string rankingBody(const BKDataSendRanking& send);
    static std::string uploadScoreBody(const BKDataSendScore& send);

    /// The server's base URL (scheme and host, no trailing slash): the build setting, unless a
    /// test or tool pointed the game elsewhere.
    static const std::string& getBaseURL();
    /// Points the game at another server; empty goes back to the build setting.
    static void setBaseURL(const std::string& url);

    BKNetWrapper() = delete;
};
