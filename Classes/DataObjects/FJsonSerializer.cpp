/*
 * Saves records as JSON text through the cache manager, keyed by file name, and loads them back.
 * `CJsonSerializer` converts in both directions.
 */
#include "FJsonSerializer.h"

#include "CJsonSerializer.h"
#include "SHCacheManager.h"
#include "SHJson.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <optional>

using SHSupports::SHCacheManager;

bool FJsonSerializer::serialize(const IJsonSerializable* object, const std::string& fileName) {
    if (object == nullptr) {
        return false;
    }
    const std::string text = SHSupports::SHJson::fastString(CJsonSerializer::serialize(object));
    // Writing an empty text would replace an earlier save with nothing, so the cache is not
    // touched.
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
    // When the cache yields no data, the file stays where it is; only data that was fetched but
    // rejected by the parser leads to the move below.
    if (!cache->getDataForKey(fileName, data, true)) {
        return false;
    }
    if (CJsonSerializer::deserialize(object, data)) {
        return true;
    }
    const std::string path = cache->fullFilePathForURL(fileName);
    // Moving the file keeps its content from being overwritten by the next save under `fileName`.
    // The load fails whether or not the move succeeds.
    if (const std::optional<std::string> aside =
            engine::FileUtils::moveAside(path, kUnreadableSuffix)) {
        engine::log("\"%s\" could not be read (damaged, or written with another key); kept as %s",
                    fileName.c_str(), aside->c_str());
    } else {
        engine::log("\"%s\" could not be read (damaged, or written with another key)",
                    fileName.c_str());
    }
    return false;
}
