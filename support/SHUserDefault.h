#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace SHSupports {

/// Settings that are to notice edits from outside the game. Each key is an ordinary string entry
/// of the engine's stored settings whose text is a JSON object {"CODE": digest, "VALUE": text};
/// the digest is the MD5 hex of hex-MD5(text) followed by hex-MD5(salt). An entry whose digest
/// does not match, an entry of another format and a missing key all read as absent, so the
/// reader gives its default. Writers never flush; `flush` does.
class SHUserDefault {
public:
    /// The single instance, created on first use.
    static SHUserDefault* sharedUserDefault();
    /// Destroys the instance (flushing the engine's stored settings).
    static void purgeSharedUserDefault();

    ~SHUserDefault();
    SHUserDefault(const SHUserDefault&) = delete;
    SHUserDefault& operator=(const SHUserDefault&) = delete;

    /// Makes every earlier write durable (the engine's stored settings).
    void flush();

    /// Typed readers: the verified value, or the default when the key is absent, damaged or
    /// edited. A stored empty text reads as absent too.
    std::string getStringForKey(const char* key, const std::string& defaultValue = {});
    /// Reads the text as atoi does.
    int getIntegerForKey(const char* key, int defaultValue = 0);
    /// Reads the text as strtod does.
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    /// True only for the text "true"; any other verified text is false.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    /// Adds each stored pair to map; pairs whose key the map already holds are kept as they are.
    void getMapForKey(const char* key, std::map<int, int>& map);

    /// Typed writers; a null key does nothing.
    void setStringForKey(const char* key, const std::string& value);
    /// Stored as "%d".
    void setIntegerForKey(const char* key, int value);
    /// Stored as "%f": six decimals.
    void setDoubleForKey(const char* key, double value);
    /// Stored as a double.
    void setFloatForKey(const char* key, float value);
    /// Stored as "true" or "false".
    void setBoolForKey(const char* key, bool value);
    /// Stored as a styled JSON object {"key": value, …} with "%d" member names.
    void setMapForKey(const char* key, const std::map<int, int>& map);

    /// Stores a text with its digest under key (null key: nothing).
    void setValueForKey(const char* key, const std::string& text);
    /// The verified text of key, or "" when it is absent or fails verification.
    std::string getValueForKey(const char* key);

    /// The digest of a text: hex-MD5(hex-MD5(text) + hex-MD5(salt)).
    static std::string digist(std::string_view text);
    /// The stored form of a text: the styled JSON object with "VALUE" and "CODE".
    static std::string makeEntry(std::string_view text);
    /// The text of a stored entry when it is a JSON object whose "CODE" matches its "VALUE";
    /// nullopt otherwise.
    static std::optional<std::string> verifyEntry(std::string_view entry);
    /// Adds the pairs of a stored map text (a JSON object of "%d" names and numbers) to map,
    /// keeping pairs whose key the map already holds; anything else adds nothing.
    static void mergeMapText(std::string_view text, std::map<int, int>& map);

private:
    SHUserDefault() = default;
};

} // namespace SHSupports
