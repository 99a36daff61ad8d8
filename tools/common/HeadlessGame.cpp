#include "HeadlessGame.h"

#include "BKNetWrapper.h"
#include "CNCommon.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

/// Where a tool's game sends its server calls: nothing listens on port 1 of loopback.
constexpr const char* kNoServer = "http://127.0.0.1:1";

} // namespace

HeadlessGame::HeadlessGame(std::string tool, const Options& options, engine::NullPlatform* platform)
    : m_ownPlatform(platform != nullptr
                        ? nullptr
                        : std::make_unique<engine::NullPlatform>(withSlash(options.dataDirectory))),
      m_platform(platform != nullptr ? platform : m_ownPlatform.get()),
      m_ownDirectory(platform == nullptr && options.dataDirectory.empty()) {
    engine::Platform::setCurrent(m_platform);
    // A fresh directory is removed at the end: its store's flushes need no disk sync.
    engine::UserDefault::setSharedDurability(m_ownDirectory
                                                 ? engine::UserDefault::Durability::Unsynced
                                                 : engine::UserDefault::Durability::Synced);
    engine::Sound::setCurrent(&m_sound);
    // A tool's rides are not a player's: their finishes must not reach the build's game server
    // (a developer's own one on loopback), so the game's calls go to an address that refuses.
    BKNetWrapper::setBaseURL(kNoServer);
    SHSupports::SHAssert::setHandler([tool = std::move(tool)](const std::string& text) {
        std::fprintf(stderr, "%s: assertion: %s\n", tool.c_str(), text.c_str());
    });
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);
    if (!options.resources.empty()) {
        files->setResourceRoot(options.resources);
    }
    if (options.startGame) {
        // The scene table names the terrain pictures; it also sets the resource sub-directory.
        CNInitData();
    }
}

HeadlessGame::~HeadlessGame() {
    engine::AutoreleasePool::current().drain();
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::current().drain();
    engine::UserDefault::purgeSharedUserDefault();
    BKNetWrapper::setBaseURL("");
    engine::UserDefault::setSharedDurability(engine::UserDefault::Durability::Synced);
    SHSupports::SHAssert::setHandler({});
    engine::Sound::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
    if (m_ownDirectory) {
        std::error_code ignored;
        std::filesystem::remove_all(m_platform->writableDirectory(), ignored);
    }
}
