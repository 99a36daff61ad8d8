/*
 * Turns each overridden Host operation into a Call entry and optionally lets a scripted reaction
 * play the part of the real service. Plain operations go straight to record(), while getters go
 * through text() or flag(), which record first and then look up the scripted answer. One mutex
 * guards the call log, the scripted values and the reactions, and it is never held while a
 * reaction runs. The friend-code operations keep Host's defaults and leave no entry.
 */
#include "RecordingHost.h"

#include <algorithm>
#include <utility>

namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Returns a copy made under the lock, so a test can walk through it while other threads go on
// recording.
std::vector<RecordingHost::Call> RecordingHost::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Matches the operation name exactly, case included; an unknown name gives an empty list rather
// than an error.
std::vector<RecordingHost::Call> RecordingHost::callsTo(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    std::vector<Call> result;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                 [&](const Call& call) { return call.operation == operation; });
    return result;
}

std::size_t RecordingHost::countOf(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(),
                      [&](const Call& call) { return call.operation == operation; }));
}

void RecordingHost::clearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// Scripting the same getter again replaces its value. The name is not checked, so a misspelt one
// is stored but no getter reads it.
void RecordingHost::setText(const std::string& getter, std::string value) {
    std::lock_guard lock(m_mutex);
    m_texts[getter] = std::move(value);
}

void RecordingHost::setFlag(const std::string& getter, bool value) {
    std::lock_guard lock(m_mutex);
    m_flags[getter] = value;
}

void RecordingHost::setReaction(const std::string& operation, Reaction reaction) {
    std::lock_guard lock(m_mutex);
    // An empty std::function is erased rather than stored, so a reaction found in the map can be
    // called.
    if (reaction) {
        m_reactions[operation] = std::move(reaction);
    } else {
        m_reactions.erase(operation);
    }
}

// Logs the call and picks its reaction in one locked step, then runs the reaction on the calling
// thread before the operation returns. A reaction that calls its own operation again is entered
// again, so it needs a way to end.
void RecordingHost::record(Call call) {
    Reaction reaction;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_reactions.find(call.operation);
        if (found != m_reactions.end()) {
            // Copied, not referenced: the reaction may replace or remove itself through
            // setReaction() while it runs, and the copy stays alive until it returns.
            reaction = found->second;
        }
        // Logged before the reaction runs, so the reaction already finds this call in calls(). The
        // entry is a copy because `call` is still needed below.
        m_calls.push_back(call);
    }
    // Outside the lock: a reaction usually answers through DDNative and may call the host again.
    if (reaction) {
        reaction(call);
    }
}

std::string RecordingHost::text(const char* getter) {
    // Must come before the lock: record() takes the same non-recursive mutex. Because the value is
    // read afterwards, a reaction that calls setText() for this getter changes the answer of this
    // very call.
    record({getter, {}});
    std::lock_guard lock(m_mutex);
    auto found = m_texts.find(getter);
    return found != m_texts.end() ? found->second : std::string();
}

bool RecordingHost::flag(const char* getter) {
    record({getter, {}});
    std::lock_guard lock(m_mutex);
    auto found = m_flags.find(getter);
    // Uses find() instead of operator[], so asking for an unscripted flag gives false without
    // adding an entry.
    return found != m_flags.end() && found->second;
}

void RecordingHost::loginFB() {
    record({"loginFB", {}});
}
void RecordingHost::getFriendsFB() {
    record({"getFriendsFB", {}});
}
void RecordingHost::sendRequestFB(const std::string& to, const std::string& title,
                                  const std::string& data, const std::string& message,
                                  const std::string& filters) {
    // Arguments are logged in the order of the parameters; tests that compare whole Call values
    // depend on it.
    record({"sendRequestFB", {to, title, data, message, filters}});
}
bool RecordingHost::isSessionOpenFB() {
    return flag("isSessionOpenFB");
}

void RecordingHost::shareAppLinkWX(const std::string& title, const std::string& text,
                                   const std::string& url, int scene,
                                   const std::string& imagePath) {
    // Scene 1 is logged as the text "1", in fourth place.
    record({"shareAppLinkWX", {title, text, url, std::to_string(scene), imagePath}});
}
bool RecordingHost::isInstalledWX() {
    return flag("isInstalledWX");
}
bool RecordingHost::isTimeLineSupportedWX() {
    return flag("isTimeLineSupportedWX");
}

void RecordingHost::setLocalNotification(int id, const std::string& title, const std::string& text,
                                         int seconds) {
    record({"setLocalNotification", {std::to_string(id), title, text, std::to_string(seconds)}});
}
void RecordingHost::cancelLocalNotification(int id) {
    record({"cancelLocalNotification", {std::to_string(id)}});
}
void RecordingHost::openURL(const std::string& url) {
    record({"openURL", {url}});
}
std::string RecordingHost::getAppVersion() {
    return text("getAppVersion");
}
std::string RecordingHost::getDeviceID() {
    return text("getDeviceID");
}
std::string RecordingHost::getDeviceMac() {
    return text("getDeviceMac");
}
std::string RecordingHost::getLanguageCode() {
    return text("getLanguageCode");
}
std::string RecordingHost::getCountryCode() {
    return text("getCountryCode");
}
std::string RecordingHost::getDeviceName() {
    return text("getDeviceName");
}

void RecordingHost::showExitConfirmDlg() {
    record({"showExitConfirmDlg", {}});
}
void RecordingHost::shareByEmailWithFile(const std::string& path) {
    record({"shareByEmailWithFile", {path}});
}
void RecordingHost::saveToAlbumWithFile(const std::string& path) {
    record({"saveToAlbumWithFile", {path}});
}

void RecordingHost::loadAD() {
    record({"loadAD", {}});
}
void RecordingHost::showAD(bool show) {
    record({"showAD", {boolText(show)}});
}
void RecordingHost::removeAD() {
    record({"removeAD", {}});
}
void RecordingHost::showTJ() {
    record({"showTJ", {}});
}
void RecordingHost::cacheInterstitial() {
    record({"cacheInterstitial", {}});
}
bool RecordingHost::hasCachedInterstitial() {
    return flag("hasCachedInterstitial");
}
void RecordingHost::loadChartBoost() {
    record({"loadChartBoost", {}});
}
