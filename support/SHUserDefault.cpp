/*
 * Stores each setting as a text sealed with a salted digest, on top of the engine's string
 * settings. The typed writers turn their value into text and pass it to setValueForKey, which
 * wraps it with makeEntry. The typed readers go the other way through getValueForKey and
 * verifyEntry, and fall back to the caller's default when no text comes back. Writes stay with the
 * engine's settings until flush is called, which the destructor also does.
 */
#include "SHUserDefault.h"

#include "SHJson.h"
#include "SHMd5.h"
#include "VelorakBuildSettings.h"
#include "engine/UserDefault.h"

#include <cstdio>

namespace SHSupports {

namespace {

// Both names are part of the stored format: after a change to either, entries already saved would
// read as absent.
constexpr const char* kValueMember = "VALUE";
constexpr const char* kCodeMember = "CODE";

SHUserDefault* g_sharedUserDefault = nullptr;

template <typename... Args> std::string printed(const char* format, Args... args) {
    // The first call only measures, without the terminator: "%d" with -12 gives 3. The second is
    // told size() + 1, since snprintf counts the terminator in its limit and would otherwise cut
    // the last character.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

} // namespace

SHUserDefault* SHUserDefault::sharedUserDefault() {
    if (g_sharedUserDefault == nullptr) {
        g_sharedUserDefault = new SHUserDefault();
    }
    return g_sharedUserDefault;
}

void SHUserDefault::purgeSharedUserDefault() {
    // The destructor clears the global pointer, so a second purge deletes null, which does
    // nothing.
    delete g_sharedUserDefault;
}

SHUserDefault::~SHUserDefault() {
    flush();
    if (g_sharedUserDefault == this) {
        g_sharedUserDefault = nullptr;
    }
}

void SHUserDefault::flush() {
    engine::UserDefault::sharedUserDefault()->flush();
}

std::string SHUserDefault::digist(std::string_view text) {
    // The outer MD5 runs over 64 characters, the two 32-digit hex texts joined, not over raw
    // digest bytes. A different salt, order or letter case would make every stored entry fail
    // verification.
    return SHMd5::digestOfString(SHMd5::digestOfString(text) +
                                 SHMd5::digestOfString(velorak::settings::kStoreSalt));
}

std::string SHUserDefault::makeEntry(std::string_view text) {
    Json::Value entry(Json::objectValue);
    // Built from a begin and end pointer because a string_view need not end in a zero byte; zero
    // bytes inside the text are kept too.
    entry[kValueMember] = Json::Value(text.data(), text.data() + text.size());
    entry[kCodeMember] = digist(text);
    return SHJson::styledString(entry);
}

std::optional<std::string> SHUserDefault::verifyEntry(std::string_view entry) {
    if (entry.empty()) {
        return std::nullopt;
    }
    const std::optional<Json::Value> root = SHJson::parse(entry);
    if (!root || !root->isObject()) {
        return std::nullopt;
    }
    const Json::Value& code = SHJson::member(*root, kCodeMember);
    const Json::Value& value = SHJson::member(*root, kValueMember);
    if (code.isNull() || value.isNull()) {
        return std::nullopt;
    }
    std::string text = SHJson::asString(value);
    // The digest is computed afresh from the stored text, so a change to either member alone makes
    // them disagree and the entry reads as absent.
    if (digist(text) != SHJson::asString(code)) {
        return std::nullopt;
    }
    return text;
}

void SHUserDefault::setValueForKey(const char* key, const std::string& text) {
    if (key == nullptr) {
        return;
    }
    engine::UserDefault::sharedUserDefault()->setStringForKey(key, makeEntry(text));
}

std::string SHUserDefault::getValueForKey(const char* key) {
    if (key == nullptr) {
        return {};
    }
    const std::string stored = engine::UserDefault::sharedUserDefault()->getStringForKey(key);
    // A failed check and a stored empty text both come out as "", which is why the typed readers
    // treat empty as absent: after storing "", getStringForKey(key, "x") gives "x".
    return verifyEntry(stored).value_or(std::string{});
}

std::string SHUserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string text = getValueForKey(key);
    return text.empty() ? defaultValue : text;
}

int SHUserDefault::getIntegerForKey(const char* key, int defaultValue) {
    const std::string text = getValueForKey(key);
    return text.empty() ? defaultValue : SHJson::textToInt(text);
}

double SHUserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const std::string text = getValueForKey(key);
    return text.empty() ? defaultValue : SHJson::textToDouble(text);
}

float SHUserDefault::getFloatForKey(const char* key, float defaultValue) {
    const std::string text = getValueForKey(key);
    return text.empty() ? defaultValue : SHJson::narrowToFloat(SHJson::textToDouble(text));
}

bool SHUserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const std::string text = getValueForKey(key);
    // The default counts only for an absent entry: a verified "1" gives false even when the
    // default is true.
    return text.empty() ? defaultValue : text == "true";
}

void SHUserDefault::getMapForKey(const char* key, std::map<int, int>& map) {
    mergeMapText(getValueForKey(key), map);
}

void SHUserDefault::mergeMapText(std::string_view text, std::map<int, int>& map) {
    const std::optional<Json::Value> root = SHJson::parse(text);
    if (!root || !root->isObject()) {
        return;
    }
    for (auto it = root->begin(); it != root->end(); ++it) {
        // emplace leaves existing keys alone: a map holding {3: 1} merged with {"3": 9, "4": 2}
        // ends as {3: 1, 4: 2}. Callers who want the stored values alone must pass an empty map.
        map.emplace(SHJson::textToInt(it.name()), SHJson::asInt(*it));
    }
}

void SHUserDefault::setStringForKey(const char* key, const std::string& value) {
    setValueForKey(key, value);
}

void SHUserDefault::setIntegerForKey(const char* key, int value) {
    setValueForKey(key, printed("%d", value));
}

void SHUserDefault::setDoubleForKey(const char* key, double value) {
    setValueForKey(key, printed("%f", value));
}

void SHUserDefault::setFloatForKey(const char* key, float value) {
    // Shares the double's text form, so 2.5f is stored as "2.500000"; getFloatForKey reads it as a
    // double and narrows it.
    setDoubleForKey(key, static_cast<double>(value));
}

void SHUserDefault::setBoolForKey(const char* key, bool value) {
    setValueForKey(key, value ? "true" : "false");
}

void SHUserDefault::setMapForKey(const char* key, const std::map<int, int>& map) {
    Json::Value object(Json::objectValue);
    for (const auto& [mapKey, mapValue] : map) {
        // JSON member names are strings, so the integer key is printed here and turned back by
        // textToInt in mergeMapText.
        object[printed("%d", mapKey)] = mapValue;
    }
    // The whole object becomes the text of one entry, JSON inside a JSON string, so a single
    // digest covers all pairs.
    setValueForKey(key, SHJson::styledString(object));
}

} // namespace SHSupports
