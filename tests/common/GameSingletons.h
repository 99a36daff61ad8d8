#pragma once

// The game's process-wide state that a test starts from nothing: what a fresh start of the
// program would read again from its data directory.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "Host.h"
#include "SHLanguages.h"
#include "SHUserDefault.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace testgame {

/// Forgets the stored settings (both stores), the account, the game record, the ad state and
/// the texts; the next use reads them again from the current platform's data directory.
inline void purgeGameSingletons() {
    SHSupports::SHUserDefault::purgeSharedUserDefault();
    engine::UserDefault::purgeSharedUserDefault();
    BKDataShare::purgeShareData();
    BKDataGame::purgeShareGame();
    BKDataChartboost::purgeShareChartboost();
    SHLanguages::purgeCurLanguages();
}

/// Puts back what a game test set up around the game: no host, the resource root it found and
/// no resource sub-directory, no sound, no platform; then removes the test's data directory.
inline void restoreTestGlobals(const std::string& savedResourceRoot,
                               const std::filesystem::path& dataDirectory) {
    Host::install(nullptr);
    engine::FileUtils::getInstance()->setResourceRoot(savedResourceRoot);
    engine::FileUtils::getInstance()->setResourceDirectory("");
    engine::Sound::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dataDirectory, ignored);
}

} // namespace testgame
