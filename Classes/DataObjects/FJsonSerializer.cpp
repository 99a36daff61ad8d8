#include "FJsonSerializer.h"

#include "CJsonSerializer.h"
#include "SHCacheManager.h"
#include "SHJson.h"

#include "engine/Platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

using SHSupports::SHCacheManager;

namespace {

/// Most copies of one file kept aside within the same second.
constexpr int kMaxCopiesPerSecond = 1000;

/// Moves `path` to a name no kept copy has yet; the new name, or nullopt when it stays.
std::optional<std::string> keepAside(const std::string& path) {
    const long long stamp = static_cast<long long>(engine::Platform::current().now());
    const std::string stem =
        path + FJsonSerializer::kUnreadableSuffix + "-" + std::to_string(stamp);
    for (int copy = 1; copy <= kMaxCopiesPerSecond; ++copy) {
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
        std::error_code error;
        if (std::filesystem::exists(aside, error)) {
            continue;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            return aside;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool FJsonSerializer::serialize(const IJsonSerializable* object, const std::string& fileName) {
    if (object == nullptr) {
        return false;
    }
    const std::string text = SHSupports::SHJson::fastString(CJsonSerializer::serialize(object));
    if (text.empty()) {
        return false;
    }
    return SHCacheManager::shareManager()->writeDataForKey(fileName, text, true);
}

bool FJsonSerializer::deserialize(IJsonSerializable* object, const std::string& fileName) {
    if (object == nullptr) {
        return false;
    }
    SHCacheManager* cache = SHCacheManager::shareManager();
    std::string data;
    if (!cache->getDataForKey(fileName, data, true)) {
        return false;
    }
    if (CJsonSerializer::deserialize(object, data)) {
        return true;
    }
    const std::string path = cache->fullFilePathForURL(fileName);
    if (const std::optional<std::string> aside = keepAside(path)) {
        engine::log("\"%s\" could not be read (damaged, or written with another key); kept as %s",
                    fileName.c_str(), aside->c_str());
    } else {
        engine::log("\"%s\" could not be read (damaged, or written with another key)",
                    fileName.c_str());
    }
    return false;
}
