#include "engine/FileUtils.h"

#include "engine/Platform.h"

#include <plist/plist.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Property lists nest only a few levels in practice; this bound keeps a hostile file from
// exhausting the stack of the converter.
constexpr int kMaxPlistDepth = 256;
// Seconds between the Unix epoch and the property-list epoch (2001-01-01 00:00:00 UTC).
constexpr long long kPlistEpochOffset = 978307200;

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string withTrailingSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

std::string defaultResourceRoot() {
    if (const char* fromEnvironment = std::getenv("VELORAK_RESOURCES");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> candidates;
    if (!error) {
        const fs::path exeDirectory = exe.parent_path();
        candidates.push_back(exeDirectory / "Resources");
        candidates.push_back(exeDirectory.parent_path() / "Resources");
    }
    candidates.push_back(fs::current_path(error) / "Resources");
    for (const fs::path& candidate : candidates) {
        if (fs::is_directory(candidate, error)) {
            return candidate.string();
        }
    }
    return candidates.back().string();
}

std::optional<std::string> readWholeFile(const std::string& path) {
    if (!isRegularFile(path)) {
        return std::nullopt;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, count);
    }
    if (std::ferror(file.get()) != 0) {
        return std::nullopt;
    }
    return bytes;
}

bool writeAll(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string dateText(plist_t node) {
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    const std::time_t unixTime = static_cast<std::time_t>(kPlistEpochOffset + seconds);
    std::tm parts{};
    if (gmtime_r(&unixTime, &parts) == nullptr) {
        return {};
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Scalars of kinds the game never reads (dates, data, uids) still come through as text or
// numbers so that tools can show them; unknown kinds become null.
Value toValue(plist_t node, int depth) {
    if (node == nullptr || depth > kMaxPlistDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        // The reader keeps negative integers in two's complement.
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return Value(static_cast<long long>(number));
    }
    case PLIST_UID: {
        uint64_t number = 0;
        plist_get_uid_val(node, &number);
        return Value(static_cast<long long>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Value(number);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text != nullptr ? Value(std::string(text, length)) : Value(std::string());
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return bytes != nullptr ? Value(std::string(bytes, length)) : Value(std::string());
    }
    case PLIST_DATE:
        return Value(dateText(node));
    case PLIST_ARRAY: {
        ValueVector items;
        const uint32_t size = plist_array_get_size(node);
        items.reserve(size);
        for (uint32_t i = 0; i < size; ++i) {
            items.push_back(toValue(plist_array_get_item(node, i), depth + 1));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        ValueMap members;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (iterator == nullptr) {
            return Value(std::move(members));
        }
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (key == nullptr) {
                break;
            }
            if (item != nullptr) {
                members.insert_or_assign(key, toValue(item, depth + 1));
            }
            std::free(key);
        }
        std::free(iterator);
        return Value(std::move(members));
    }
    default:
        return {};
    }
}

// The system's libplist (2.2) aborts on an assertion when a dictionary key of a binary property
// list holds a NUL character. Such a file is broken anyway; find it before handing it over.
// Objects that cannot be located are left for libplist, which rejects them itself.
std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

/// True when a string object holds a NUL character (or the file is built to make the scan
/// expensive).
bool binaryPlistHasNulInString(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kTrailer = 32;
    if (size < kHeader + kTrailer) {
        return false;
    }
    const std::uint8_t* trailer = data + size - kTrailer;
    const std::size_t offsetSize = trailer[6];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    const std::size_t end = size - kTrailer;
    if (offsetSize < 1 || offsetSize > 8 || tableOffset > end ||
        objectCount > (end - tableOffset) / offsetSize) {
        return false;
    }
    std::uint64_t scanned = 0;
    for (std::uint64_t i = 0; i < objectCount; ++i) {
        const std::uint64_t offset = bigEndian(data + tableOffset + i * offsetSize, offsetSize);
        if (offset >= end) {
            continue;
        }
        const std::uint8_t marker = data[offset];
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) { // ASCII and UTF-16 strings
            continue;
        }
        std::uint64_t length = marker & 0x0f;
        std::uint64_t position = offset + 1;
        if (length == 0x0f) {
            if (position >= end || (data[position] >> 4) != 0x1) {
                continue;
            }
            const std::size_t lengthBytes = std::size_t(1) << (data[position] & 0x0f);
            if (lengthBytes > 8 || position + 1 + lengthBytes > end) {
                continue;
            }
            length = bigEndian(data + position + 1, lengthBytes);
            position += 1 + lengthBytes;
        }
        const std::uint64_t unit = kind == 0x5 ? 1 : 2;
        if (length > (end - position) / unit) {
            continue;
        }
        // Objects of a sound file do not overlap; a table that points many times into one long
        // string is treated as broken rather than scanned over and over.
        scanned += length * unit;
        if (scanned > 4 * std::uint64_t(size)) {
            return true;
        }
        for (std::uint64_t at = position; at < position + length * unit; at += unit) {
            if (data[at] == 0 && (unit == 1 || data[at + 1] == 0)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    setResourceRoot(defaultResourceRoot());
}

void FileUtils::setResourceRoot(const std::string& directory) {
    std::error_code error;
    fs::path root = directory.empty() ? fs::path(".") : fs::path(directory);
    const fs::path absolute = fs::absolute(root, error);
    if (!error) {
        root = absolute;
    }
    // Full paths handed out must be absolute so that passing one back in finds the same file.
    m_resourceRoot = withTrailingSlash(root.lexically_normal().string());
}

void FileUtils::setResourceDirectory(const std::string& directory) {
    // Kept without surrounding slashes ("iphone"), as callers set and compare it.
    const std::size_t first = directory.find_first_not_of('/');
    const std::size_t last = directory.find_last_not_of('/');
    m_resourceDirectory =
        first == std::string::npos ? std::string() : directory.substr(first, last - first + 1);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) {
        return {};
    }
    if (isAbsolute(filename)) {
        if (!isRegularFile(filename) && m_popupNotify) {
            Platform::current().showMessageBox("Error", "File not found: " + filename);
        }
        return filename;
    }
    if (!m_resourceDirectory.empty()) {
        const std::string inDirectory = m_resourceRoot + m_resourceDirectory + "/" + filename;
        if (isRegularFile(inDirectory)) {
            return inDirectory;
        }
    }
    const std::string inRoot = m_resourceRoot + filename;
    if (!isRegularFile(inRoot) && m_popupNotify) {
        Platform::current().showMessageBox("Error", "File not found: " + filename);
    }
    return inRoot;
}

bool FileUtils::isFileExist(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (isAbsolute(path)) {
        return isRegularFile(path);
    }
    if (!m_resourceDirectory.empty() &&
        isRegularFile(m_resourceRoot + m_resourceDirectory + "/" + path)) {
        return true;
    }
    return isRegularFile(m_resourceRoot + path);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& path) {
    // Relative names are resolved here (which reports a missing one); full paths were resolved
    // by the caller, who has had its message already.
    const std::string fullPath = isAbsolute(path) ? path : fullPathForFilename(path);
    return readWholeFile(fullPath);
}

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(const std::string& path) {
    std::optional<std::string> bytes = getStringFromFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::string> FileUtils::moveAside(const std::string& path, std::string_view tag,
                                                std::string* error) {
    const long long stamp = static_cast<long long>(Platform::current().now());
    const std::string stem = path + std::string(tag) + "-" + std::to_string(stamp);
    for (int copy = 1; copy <= kMaxKeptAsidePerSecond; ++copy) {
        const std::string aside = copy == 1 ? stem : stem + "-" + std::to_string(copy);
        // A hard link never replaces a file that is there: no kept copy is overwritten, even by
        // another process keeping one at the same moment.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) {
            continue;
        }
        // A file system without hard links: a rename to a name seen to be free.
        std::error_code exists;
        if (std::filesystem::exists(aside, exists)) {
            continue;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            return aside;
        }
        if (error != nullptr) {
            *error = std::strerror(errno);
        }
        return std::nullopt;
    }
    if (error != nullptr) {
        *error = "every name for a kept copy is taken";
    }
    return std::nullopt;
}

bool FileUtils::writeStringToFile(std::string_view data, const std::string& fullPath,
                                  bool ownerOnly) {
    if (fullPath.empty()) {
        return false;
    }
    // Write beside the target and rename over it, so a crash leaves the old file or the new
    // one, never half of the new one.
    std::string temporary = fullPath + ".tmp-XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        log("Cannot write \"%s\": %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; other stored files get the usual permissions.
    bool ok = ::fchmod(descriptor, ownerOnly ? 0600 : 0644) == 0 &&
              writeAll(descriptor, data.data(), data.size()) && ::fsync(descriptor) == 0;
    int failure = ok ? 0 : errno;
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        log("Cannot write \"%s\": %s", fullPath.c_str(), std::strerror(failure));
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::string directory = fs::path(fullPath).parent_path().string();
    const int directoryDescriptor =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (directoryDescriptor >= 0) {
        ::fsync(directoryDescriptor);
        ::close(directoryDescriptor);
    }
    return true;
}

namespace {

// "NAME.tmp-XXXXXX": the name mkstemp makes of the pattern the atomic writer gives it.
bool isAtomicWriteTemporary(const std::string& name) {
    static constexpr std::string_view kMarker = ".tmp-";
    constexpr std::size_t kRandomLength = 6;
    if (name.size() < kMarker.size() + kRandomLength + 1) {
        return false;
    }
    const std::size_t marker = name.size() - kRandomLength - kMarker.size();
    if (name.compare(marker, kMarker.size(), kMarker) != 0) {
        return false;
    }
    for (std::size_t i = name.size() - kRandomLength; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            return false;
        }
    }
    return true;
}

void removeStaleTemporaryFiles(const std::string& directory) {
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    if (error) {
        return; // not there yet: nothing was left in it
    }
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        if (!isAtomicWriteTemporary(entry.path().filename().string()) ||
            !entry.is_regular_file(ignored) || entry.is_symlink(ignored)) {
            continue;
        }
        const auto modified = entry.last_write_time(ignored);
        if (ignored || now - modified < std::chrono::seconds(FileUtils::kStaleTemporarySeconds)) {
            continue;
        }
        if (fs::remove(entry.path(), ignored)) {
            ++removed;
        }
    }
    if (removed > 0) {
        log("Removed %d temporary file(s) left in \"%s\" by interrupted writes", removed,
            directory.c_str());
    }
}

} // namespace

std::string FileUtils::getWritablePath() {
    std::string directory = withTrailingSlash(Platform::current().writableDirectory());
    if (directory != m_tidiedDirectory) {
        m_tidiedDirectory = directory;
        removeStaleTemporaryFiles(directory);
    }
    return directory;
}

std::optional<ValueMap> FileUtils::getValueMapFromFile(const std::string& path) {
    const std::optional<std::string> bytes = getStringFromFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<ValueMap> map =
        valueMapFromPlistData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (!map) {
        log("\"%s\" is not a property list with a dictionary at its root", path.c_str());
    }
    return map;
}

std::optional<ValueMap> FileUtils::valueMapFromPlistData(const std::uint8_t* data,
                                                         std::size_t size) {
    if (data == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<uint32_t>(size);
    plist_t root = nullptr;
    static constexpr char kBinaryMagic[] = "bplist00";
    if (size >= 8 && std::memcmp(bytes, kBinaryMagic, 8) == 0) {
        if (binaryPlistHasNulInString(data, size)) {
            return std::nullopt;
        }
        plist_from_bin(bytes, length, &root);
    } else {
        plist_from_xml(bytes, length, &root);
    }
    if (root == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<void, void (*)(plist_t)> owner(root, &plist_free);
    if (plist_get_node_type(root) != PLIST_DICT) {
        return std::nullopt;
    }
    Value converted = toValue(root, 0);
    return std::move(converted.asValueMap());
}

} // namespace engine
