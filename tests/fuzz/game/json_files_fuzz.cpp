// "game.json" and "chartboost.json" as found on a device: the first byte chooses whether the
// rest is the file's raw bytes (ciphertext, possibly garbage) or a plaintext that is encrypted
// with the build's key first, so the JSON reader sees the fuzzer's text. Reading never crashes,
// and whatever was read writes back and reads again to the same record.
#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "FJsonSerializer.h"
#include "SHCacheManager.h"

#include "engine/Platform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

/// The files live in memory-backed storage when there is some: every input writes (and syncs)
/// two files, which a disk makes slow.
std::string fuzzDirectory() {
    std::error_code error;
    if (!std::filesystem::is_directory("/dev/shm", error)) {
        return {};
    }
    return "/dev/shm/velorak-fuzz-" + std::to_string(getpid()) + "/";
}

engine::NullPlatform& platform() {
    static engine::NullPlatform instance(fuzzDirectory());
    return instance;
}

bool sameGame(const BKDataGame& a, const BKDataGame& b) {
    return a.uid == b.uid && a.motoID == b.motoID && a.characterID == b.characterID &&
           a.lives == b.lives && a.nick == b.nick && a.roles == b.roles && a.motos == b.motos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Platform::setCurrent(&platform());
    SHSupports::SHCacheManager::shareManager()->setCachePath(platform().writableDirectory());
    // The directory goes with the run.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(platform().writableDirectory(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    SHSupports::SHCacheManager* cache = SHSupports::SHCacheManager::shareManager();
    // Unreadable files are logged; keep the log from growing across inputs.
    platform().clearRecords();
    const bool encrypt = (data[0] & 1) != 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    for (const char* fileName : {BKDataGame::kFileName, BKDataChartboost::kFileName}) {
        if (!cache->writeDataForKey(fileName, body, encrypt)) {
            return 0;
        }
    }

    BKDataGame game;
    if (FJsonSerializer::deserialize(&game, BKDataGame::kFileName)) {
        if (game.roles.empty() || game.motos.empty()) {
            __builtin_trap();
        }
        if (!FJsonSerializer::serialize(&game, BKDataGame::kFileName)) {
            __builtin_trap();
        }
        BKDataGame again;
        if (!FJsonSerializer::deserialize(&again, BKDataGame::kFileName) ||
            !sameGame(game, again)) {
            __builtin_trap();
        }
    }

    BKDataChartboost pacing;
    if (FJsonSerializer::deserialize(&pacing, BKDataChartboost::kFileName)) {
        if (!FJsonSerializer::serialize(&pacing, BKDataChartboost::kFileName)) {
            __builtin_trap();
        }
        BKDataChartboost again;
        if (!FJsonSerializer::deserialize(&again, BKDataChartboost::kFileName) ||
            again.switches != pacing.switches ||
            (std::isfinite(pacing.frozenSwitches) &&
             again.frozenSwitches != pacing.frozenSwitches)) {
            __builtin_trap();
        }
    }

    // Files that could not be read were moved aside; clear them all for the next input.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache->getCachePath(), error)) {
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
    }
    return 0;
}
