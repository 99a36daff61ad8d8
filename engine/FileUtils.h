#pragma once

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Finds and reads the game's files. Relative names are looked up in the resource root's
/// sub-directory first (`setResourceDirectory`, e.g. "iphone"), then in the root itself; absolute
/// paths are used as they are. Writable data lives in the writable directory.
class FileUtils {
public:
    static FileUtils* getInstance();

    /// Root of the built resources (default: $VELORAK_RESOURCES, else "Resources" beside the
    /// running program, else the working directory's "Resources").
    void setResourceRoot(const std::string& directory);
    const std::string& getResourceRoot() const { return m_resourceRoot; }
    /// Sub-directory of the root searched first ("" for none).
    void setResourceDirectory(const std::string& directory);
    const std::string& getResourceDirectory() const { return m_resourceDirectory; }

    /// Full path of a resource name: the first existing candidate; when none exists, the path
    /// under the root (and a message box when `isPopupNotify`).
    std::string fullPathForFilename(const std::string& filename);
    bool isFileExist(const std::string& path);
    /// Whole file as text (binary-safe) or bytes; nullopt when missing or unreadable.
    std::optional<std::string> getStringFromFile(const std::string& path);
    std::optional<std::vector<std::uint8_t>> getDataFromFile(const std::string& path);
    /// Writes a whole file atomically (temporary file + fsync + rename), so a crash leaves the
    /// old file or the new one; `ownerOnly` makes it readable by the user alone. False (with a
    /// log line) on failure, and the old file is then untouched.
    [[nodiscard]] bool writeStringToFile(std::string_view data, const std::string& fullPath,
                                         bool ownerOnly = false);

    /// Moves a file that cannot be used to a name of its own beside it, so whatever it held is
    /// kept: `path` + `tag` + "-<seconds since the epoch>", with "-2", "-3" … added when that
    /// name is taken. No kept file is ever replaced, not even by another process keeping one at
    /// the same moment. The new path, or nullopt when the file stays where it is (the reason is
    /// in `error` when given).
    static std::optional<std::string> moveAside(const std::string& path, std::string_view tag,
                                                std::string* error = nullptr);
    /// Most files kept aside under one name within the same second.
    static constexpr int kMaxKeptAsidePerSecond = 1000;

    /// The platform's writable directory, ending with '/'. The first call for a directory
    /// removes the temporary files `writeStringToFile` left there when a writer was killed
    /// ("NAME.tmp-XXXXXX", untouched for `kStaleTemporarySeconds`); nothing else is touched.
    std::string getWritablePath();

    /// Age after which a temporary file of an atomic write is taken for abandoned, in s: a
    /// writer that is still alive renames its file within moments.
    static constexpr int kStaleTemporarySeconds = 60;

    /// Property list (XML or binary) whose root is a dictionary; nullopt when missing, broken or
    /// not a dictionary.
    std::optional<ValueMap> getValueMapFromFile(const std::string& path);
    /// Same, from bytes in memory (for fuzzing and tools).
    static std::optional<ValueMap> valueMapFromPlistData(const std::uint8_t* data,
                                                         std::size_t size);

    /// Whether a missing resource pops up a message box (default true).
    void setPopupNotify(bool notify) { m_popupNotify = notify; }
    bool isPopupNotify() const { return m_popupNotify; }

private:
    FileUtils();
    std::string m_resourceRoot;
    std::string m_resourceDirectory;
    bool m_popupNotify = true;
    /// Writable directory whose stale temporary files have been removed.
    std::string m_tidiedDirectory;
};

} // namespace engine
