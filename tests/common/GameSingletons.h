#pragma once

// The game's process-wide state that a test starts from nothing: what a fresh start of the
// program would read again from its data directory.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "SHLanguages.h"
#include "SHUserDefault.h"

#include "engine/UserDefault.h"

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

} // namespace testgame
