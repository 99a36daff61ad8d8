/*
 * Keeps one file per key in a single directory and reads, writes, deletes and ages those files.
 * Each operation derives the path from the key's digest again, so no index is held in memory and
 * changing the cache path redirects every later call. Encryption is a layer over the raw reads and
 * writes and leaves no mark in the file, so the reader must pass the same choice as the writer
 * did.
 */
#include "SHCacheManager.h"

#include "SHAES.h"
#include "SHMd5.h"
#include "VelorakBuildSettings.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace SHSupports {

namespace {

// A missing file is an expected answer here, not something to pop up a box about.
class QuietFileUtils {
public:
    // The flag belongs to the shared FileUtils instance, so it is off for every user of it while
    // this guard lives. The earlier value is saved and put back, which lets guards nest.
    QuietFileUtils() : m_files(engine::FileUtils::getInstance()) {
        m_wasNotifying = m_files->isPopupNotify();
        m_files->setPopupNotify(false);
    }
    ~QuietFileUtils() { m_files->setPopupNotify(m_wasNotifying); }
    QuietFileUtils(const QuietFileUtils&) = delete;
    QuietFileUtils& operator=(const QuietFileUtils&) = delete;
    engine::FileUtils* operator->() const { return m_files; }

private:
    engine::FileUtils* m_files;
    bool m_wasNotifying = true;
};

} // namespace

// The instance is never deleted, so the pointer stays valid even for code that runs during static
// destruction.
SHCacheManager* SHCacheManager::shareManager() {
    static SHCacheManager* manager = new SHCacheManager();
    return manager;
}

SHCacheManager::SHCacheManager() {
    setCachePath(engine::FileUtils::getInstance()->getWritablePath());
}

void SHCacheManager::setCachePath(const std::string& path) {
    m_cachePath = path;
    // "/data/c" becomes "/data/c/", since file names are appended directly. An empty path stays
    // empty instead of turning into the root directory.
    if (!m_cachePath.empty() && m_cachePath.back() != '/') {
        m_cachePath += '/';
    }
}

std::string SHCacheManager::keyForURL(std::string_view text) {
    return SHMd5::digestOfString(text);
}

std::string SHCacheManager::fullFilePathForURL(std::string_view key) const {
    return m_cachePath + keyForURL(key);
}

std::optional<std::string> SHCacheManager::getDataForKey(std::string_view key) const {
    const std::string path = fullFilePathForURL(key);
    QuietFileUtils files;
    return files->getStringFromFile(path);
}

bool SHCacheManager::getDataForKey(std::string_view key, std::string& text, bool decrypt) const {
    const std::optional<std::string> data = getDataForKey(key);
    if (!data) {
        return false;
    }
    if (decrypt) {
        text = SHAES::decrypt(*data, velorak::settings::kFileKey, velorak::settings::kFileIv);
    } else {
        text += *data;
    }
    // The answer depends on the stored bytes, not on the plaintext: a file of 1 to 15 bytes
    // decrypts to empty text and still gives true.
    return !data->empty();
}

bool SHCacheManager::writeDataForKey(std::string_view key, const std::uint8_t* bytes,
                                     std::size_t length) const {
    // Written beside the old file and renamed over it: a crash leaves the old player record or
    // the new one, never a torn one.
    return engine::FileUtils::getInstance()->writeStringToFile(
        std::string_view(reinterpret_cast<const char*>(bytes), length), fullFilePathForURL(key),
        true);
}

bool SHCacheManager::writeDataForKey(std::string_view key, std::string_view text,
                                     bool encrypt) const {
    if (encrypt) {
        const std::string data =
            SHAES::encrypt(text, velorak::settings::kFileKey, velorak::settings::kFileIv);
        // The cipher never gives an empty result for real input; empty means it failed.
        if (data.empty()) {
            return false;
        }
        return writeDataForKey(key, reinterpret_cast<const std::uint8_t*>(data.data()),
                               data.size());
    }
    return writeDataForKey(key, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// False also when there was no file to remove.
bool SHCacheManager::deleteDataForKey(std::string_view key) const {
    return ::unlink(fullFilePathForURL(key).c_str()) == 0;
}

bool SHCacheManager::isDataExistForKey(std::string_view key) const {
    const std::string path = fullFilePathForURL(key);
    struct stat status {};
    // Only a regular file counts, so a directory of that name is treated as missing.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

bool SHCacheManager::isDataExpiredForKey(std::string_view key, double seconds) const {
    if (!isDataExistForKey(key)) {
        return true;
    }
    // The file can vanish between the check above and this call; that too counts as expired.
    struct stat status {};
    if (::stat(fullFilePathForURL(key).c_str(), &status) != 0) {
        return true;
    }
    const double modified = static_cast<double>(status.st_mtim.tv_sec) +
                            static_cast<double>(status.st_mtim.tv_nsec) * 1e-9;
    // A file modified at 1000.5 with a lifetime of 60 seconds expires after 1060.5; at exactly
    // that time it is still fresh.
    return modified + seconds < engine::Platform::current().now();
}

} // namespace SHSupports
