// The desktop host's store of planned notifications as found on disk: any bytes as its file.
// Loading never crashes; a file it cannot read is moved aside with its bytes intact; what it
// reads is saved and read back to the same list.
#include "NotificationStore.h"

#include "engine/Platform.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

/// The file lives in memory-backed storage when there is some: every input writes it.
std::string fuzzDirectory() {
    std::error_code error;
    const std::string base = std::filesystem::is_directory("/dev/shm", error)
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
    return base + "/velorak-notification-fuzz-" + std::to_string(::getpid()) + "/";
}

engine::NullPlatform& platform() {
    static engine::NullPlatform instance(fuzzDirectory());
    return instance;
}

std::string storePath() {
    return platform().writableDirectory() + NotificationStore::kFileName;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Platform::setCurrent(&platform());
    std::filesystem::create_directories(platform().writableDirectory());
    // The directory goes with the run.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(platform().writableDirectory(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform().clearRecords();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform().writableDirectory(), ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    std::ofstream(storePath(), std::ios::binary) << bytes;

    NotificationStore store(storePath());
    store.load();
    std::error_code error;
    if (!std::filesystem::exists(storePath(), error)) {
        // Set aside (the directory holds nothing else): whatever it held is still there.
        std::string kept;
        for (const auto& entry :
             std::filesystem::directory_iterator(platform().writableDirectory(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(std::string(NotificationStore::kFileName) +
                               NotificationStore::kBrokenTag + "-",
                           0) == 0) {
                kept = entry.path().string();
            }
        }
        if (!store.pending().empty() || kept.empty() || fileText(kept) != bytes) {
            __builtin_trap();
        }
        return 0;
    }
    if (store.pending().empty()) {
        return 0;
    }
    // Planning the last one again rewrites the file with everything read.
    const NotificationStore::Notification last = store.pending().back();
    store.schedule(last.id, last.title, last.text, last.dueTime);
    NotificationStore again(storePath());
    again.load();
    if (again.pending() != store.pending()) {
        __builtin_trap();
    }
    return 0;
}
