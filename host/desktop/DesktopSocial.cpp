/*
 * Turns each social action into a form POST to the game server and reports the outcome through
 * DDNative. An action builds its form and passes it to call() with a pair of callbacks, which wait
 * in m_pending under the request's pointer until requestDidFinished or requestDidFailed takes them
 * out and runs one. login() fills in the id and token that memberForm() puts into the other calls,
 * so those fail at once while no session is open. sendRequest() chains two calls: the friend list
 * first, then the sending.
 */
#include "DesktopSocial.h"

#include "DDNative.h"
#include "SHHttpRequest.h"

#include "engine/Platform.h"
#include "engine/Value.h"

#include <json/json.h>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kNotLoggedIn = "not logged in to the desktop social network";

/// The answer's JSON, or null when the body is no JSON object.
Json::Value parsed(const std::string& body) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Valid JSON of another kind, such as an array, also gives null. Looking up a member of a
    // constant null value yields null again, so callers can go on to "RESULT" without a separate
    // check.
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) ||
        !root.isObject()) {
        return Json::Value();
    }
    return root;
}

/// A member of the answer as text (numbers written as decimals).
std::string textOf(const Json::Value& value) {
    // Ids may come as JSON strings or as numbers: "42" and 42 both give "42". Anything else, a
    // missing member included, gives an empty string, which callers treat as absent.
    if (value.isString()) {
        return value.asString();
    }
    if (value.isUInt64()) {
        return std::to_string(value.asUInt64());
    }
    if (value.isInt64()) {
        return std::to_string(value.asInt64());
    }
    return {};
}

} // namespace

DesktopSocial::DesktopSocial(std::function<std::string()> baseUrl,
                             std::function<std::string()> deviceId,
                             std::function<std::string()> deviceName)
    : m_baseUrl(std::move(baseUrl)), m_deviceId(std::move(deviceId)),
      m_deviceName(std::move(deviceName)) {}

DesktopSocial::~DesktopSocial() {
    // Requests may outlive this object, so each one loses its delegate before it is cancelled;
    // otherwise a late answer would call into a destroyed object.
    for (auto& [raw, entry] : m_pending) {
        entry.first->setDelegate(nullptr);
        entry.first->cancelRequest();
    }
}

std::string DesktopSocial::formValue(const std::string& value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    // The bytes must be unsigned: with a negative char, c >> 4 would index in front of the table.
    // UTF-8 text is encoded byte by byte. "a b&" becomes "a+b%26", as '&' is 0x26 and gives the
    // digits 2 and 6.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// Built anew for each call, so it carries the id and token held at that moment. Both are encoded,
// so characters such as '&' in them cannot split the form.
std::string DesktopSocial::memberForm() const {
    return "socialid=" + formValue(m_socialId) + "&accesstoken=" + formValue(m_accessToken);
}

// Exactly one path is taken: either `failed` runs before this returns, because no request could be
// made, or the callbacks are stored and the request is sent.
void DesktopSocial::call(const std::string& path, std::string form, Pending pending) {
    SHSupports::SHHttpRequest* request =
        SHSupports::SHHttpRequest::requestWithURL(m_baseUrl() + kPathPrefix + path, this);
    if (request == nullptr) {
        pending.failed("the request could not be made");
        return;
    }
    request->setIsPostMethod(true);
    request->setPostData(std::move(form));
    // The same path gives different answers as friends and sessions change, so an earlier result
    // must not be reused.
    request->setIsCacheResult(false);
    request->setTimeout(kTimeoutSeconds);
    request->setConnectTimeout(kTimeoutSeconds);
    // Stored before sending, so that an answer finds its entry however early it comes. The entry's
    // reference keeps the request alive while it is under way.
    m_pending[request] = {engine::RefPtr<SHSupports::SHHttpRequest>(request), std::move(pending)};
    request->sendRequest();
}

void DesktopSocial::requestDidFinished(SHSupports::SHHttpRequest* request) {
    auto it = m_pending.find(request);
    if (it == m_pending.end()) {
        return;
    }
    // Erasing the entry drops its reference to the request, so this one keeps it alive while the
    // response is read.
    const engine::RefPtr<SHSupports::SHHttpRequest> keep = it->second.first;
    const Pending pending = std::move(it->second.second);
    // The entry is gone before a callback runs, since callbacks may start another call and change
    // m_pending. A second notice for the same request finds nothing and is ignored.
    m_pending.erase(it);
    const Json::Value answer = parsed(request->getResponse().data);
    const Json::Value& result = answer["RESULT"];
    // An HTTP answer is a success only with STATUS 1 in its RESULT object. A body that is no JSON
    // object ends here too, with the general text because there is no MSG.
    if (!result.isObject() || result["STATUS"].asInt() != 1) {
        const std::string message = result.isObject() ? result["MSG"].asString() : "";
        pending.failed(message.empty() ? "the social network refused the request" : message);
        return;
    }
    pending.done(answer);
}

void DesktopSocial::requestDidFailed(SHSupports::SHHttpRequest* request) {
    auto it = m_pending.find(request);
    if (it == m_pending.end()) {
        return;
    }
    const engine::RefPtr<SHSupports::SHHttpRequest> keep = it->second.first;
    const Pending pending = std::move(it->second.second);
    m_pending.erase(it);
    char error[96];
    // No body is looked at on this path; the error code is all the caller learns.
    std::snprintf(error, sizeof error, "the social network did not answer (%d)",
                  request->getResponse().errorCode);
    pending.failed(error);
}

void DesktopSocial::login() {
    const std::string form =
        "deviceid=" + formValue(m_deviceId()) + "&name=" + formValue(m_deviceName());
    call("login", form,
         {[this](const Json::Value& answer) {
              m_socialId = textOf(answer["SOCIAL_ID"]);
              m_accessToken = textOf(answer["ACCESS_TOKEN"]);
              m_friendCode = textOf(answer["FRIEND_CODE"]);
              m_name = textOf(answer["NAME"]);
              // An account needs both an id and a token. Clearing the token keeps isSessionOpen()
              // false when only the id is missing.
              if (m_socialId.empty() || m_accessToken.empty()) {
                  m_accessToken.clear();
                  DDNative::nativeFbLoginDidFailed("the social network gave no account");
                  return;
              }
              engine::log("host: desktop social network: logged in as %s", m_socialId.c_str());
              DDNative::nativeFbLoginDidFinish(m_socialId.c_str(), m_name.c_str(), "", "",
                                               m_accessToken.c_str(),
                                               answer["EXPIRATION_DATE"].asDouble());
          },
          [](const std::string& error) { DDNative::nativeFbLoginDidFailed(error.c_str()); }});
}

void DesktopSocial::getFriends() {
    // Answered on the spot, before this method returns and without any HTTP request.
    if (!isSessionOpen()) {
        DDNative::nativeFbGetFriendsDidFailed(kNotLoggedIn);
        return;
    }
    call("friends", memberForm(),
         {[this](const Json::Value& answer) {
              const std::string code = textOf(answer["FRIEND_CODE"]);
              // An answer without a code leaves the known one in place.
              if (!code.empty()) {
                  m_friendCode = code;
              }
              engine::ValueVector friends;
              for (const Json::Value& entry : answer["FRIENDS"]) {
                  const std::string id = textOf(entry["SOCIAL_ID"]);
                  // Entries without an id are left out; a missing or empty list still finishes,
                  // with no friends.
                  if (!id.empty()) {
                      engine::ValueMap record;
                      record["uid"] = engine::Value(id);
                      record["bInstalled"] = engine::Value(true);
                      friends.emplace_back(std::move(record));
                  }
              }
              DDNative::nativeFbGetFriendsDidFinish(friends);
          },
          [](const std::string& error) { DDNative::nativeFbGetFriendsDidFailed(error.c_str()); }});
}

void DesktopSocial::sendRequest(const std::string& message, const std::string& data) {
    if (!isSessionOpen()) {
        DDNative::nativeFbSendRequstDidFailed(kNotLoggedIn);
        return;
    }
    // The picker of the desktop is the whole friend list.
    call("friends", memberForm(),
         {[this, message, data](const Json::Value& answer) {
              Json::Value to(Json::arrayValue);
              for (const Json::Value& entry : answer["FRIENDS"]) {
                  const std::string id = textOf(entry["SOCIAL_ID"]);
                  // std::stoull throws on text that is not a number or is too large. Nineteen
                  // digits fit at most 9999999999999999999, below the 64-bit limit of
                  // 18446744073709551615; longer ids are skipped.
                  if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos &&
                      id.size() <= 19) {
                      to.append(Json::Value::UInt64(std::stoull(id)));
                  }
              }
              // With nobody to send to, the action counts as finished with an empty list, and no
              // second call is made.
              if (to.empty()) {
                  DDNative::nativeFbSendRequstDidFinish("[]");
                  return;
              }
              Json::StreamWriterBuilder writer;
              // No indentation writes the array on one line: ids 12 and 34 give [12,34], which
              // formValue turns into %5B12%2C34%5D.
              writer["indentation"] = "";
              const std::string form =
                  memberForm() + "&to=" + formValue(Json::writeString(writer, to)) +
                  "&message=" + formValue(message) + "&data=" + formValue(data);
              call("requests/send", form,
                   {[writer](const Json::Value& sent) {
                        // Reported as a phone's picker does: the ids as plain numbers.
                        Json::Value reached(Json::arrayValue);
                        // The ids reported are those the server names in TO, which can be fewer
                        // than were asked for. They pass the same digit and length test before
                        // conversion.
                        for (const Json::Value& id : sent["TO"]) {
                            const std::string text = textOf(id);
                            if (!text.empty() &&
                                text.find_first_not_of("0123456789") == std::string::npos &&
                                text.size() <= 19) {
                                reached.append(Json::Value::UInt64(std::stoull(text)));
                            }
                        }
                        DDNative::nativeFbSendRequstDidFinish(
                            Json::writeString(writer, reached).c_str());
                    },
                    [](const std::string& error) {
                        DDNative::nativeFbSendRequstDidFailed(error.c_str());
                    }});
          },
          [](const std::string& error) { DDNative::nativeFbSendRequstDidFailed(error.c_str()); }});
}

void DesktopSocial::addFriend(const std::string& code) {
    if (!isSessionOpen()) {
        DDNative::nativeFbAddFriendDidFailed(kNotLoggedIn);
        return;
    }
    call("friends/add", memberForm() + "&code=" + formValue(code),
         {[](const Json::Value& answer) {
              // Any STATE other than "friends" is still a finished call, reported with false. The
              // name is empty when the answer has none.
              DDNative::nativeFbAddFriendDidFinish(answer["STATE"].asString() == "friends",
                                                   textOf(answer["FRIEND"]["NAME"]).c_str());
          },
          [](const std::string& error) { DDNative::nativeFbAddFriendDidFailed(error.c_str()); }});
}
