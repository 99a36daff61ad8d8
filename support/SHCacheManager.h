#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SHSupports {

/// A flat store of files addressed by text keys: cached server answers and the game's encrypted
/// JSON files. The file of a key is the cache path followed by the key's MD5 hex digest; files
/// carry no header, and the age of a file is its modification time against the platform clock.
/// Encrypted files hold the bare AES-256-CBC ciphertext (key and IV from the build settings).
class SHCacheManager {
public:
    /// The single instance, created on first use with the engine's writable path.
    static SHCacheManager* shareManager();

    /// Directory of the files; a missing trailing '/' is added.
    void setCachePath(const std::string& path);
    /// Directory of the files, ending in '/'.
    const std::string& getCachePath() const { return m_cachePath; }

    /// The file name of a key: its MD5 as 32 lower-case hexadecimal digits.
    static std::string keyForURL(std::string_view text);
    /// Cache path followed by `keyForURL(key)`.
    std::string fullFilePathForURL(std::string_view key) const;

    /// The file's bytes; nullopt when it is missing or unreadable (no message box).
    std::optional<std::string> getDataForKey(std::string_view key) const;
    /// Appends the file's bytes to text, or, with decrypt, replaces text by their plaintext.
    /// True when the file had at least one byte.
    bool getDataForKey(std::string_view key, std::string& text, bool decrypt) const;

    /// Replaces the file by these bytes. The new content goes to a temporary file beside it
    /// that is then renamed over the old one, so a crash leaves the old file or the new one,
    /// never a truncated one. True when every byte was written.
    [[nodiscard]] bool writeDataForKey(std::string_view key, const std::uint8_t* bytes,
                                       std::size_t length) const;
    /// Writes text, AES-encrypted first when encrypt is true.
    [[nodiscard]] bool writeDataForKey(std::string_view key, std::string_view text,
                                       bool encrypt) const;

    /// Removes the file; true when it was removed.
    bool deleteDataForKey(std::string_view key) const;
    /// True when the file exists and is readable.
    bool isDataExistForKey(std::string_view key) const;
    /// True when the file is missing or unreadable, or when its modification time plus seconds
    /// is earlier than now.
    bool isDataExpiredForKey(std::string_view key, double seconds) const;

private:
    SHCacheManager();
    std::string m_cachePath;
};

} // namespace SHSupports
