#include "BKDataShare.h"

#include "BKDefaults.h"
#include "DDApplication.h"
#include "MXInfo.h"
#include "SHAssert.h"
#include "SHLanguages.h"

#include "engine/UserDefault.h"

#include <cstdio>
#include <string>

namespace {

BKDataShare* g_share = nullptr;

/// Life period while scene 1 is still locked, in seconds.
constexpr int kSecondsPerLifeBeforeScene1 = 300;
/// Margin added to the planned full-lives reminder, in seconds.
constexpr int kLifeNotificationMargin = 60;
constexpr const char* kSecondsPerLifeKey = "SANDBOX_SECONDS_PER_LIFE";

std::string imagePath(const char* pattern, unsigned id) {
    char path[96];
    std::snprintf(path, sizeof path, pattern, id);
    return path;
}

std::string localised(const char* key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

/// Ids walk the ascending list; stop early once a larger id has gone by.
template <typename Record> const Record* findById(const std::vector<Record>& records, unsigned id) {
    for (const Record& record : records) {
        if (record.id == id) {
            return &record;
        }
        if (record.id > id) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

BKDataShare* BKDataShare::shareData() {
    if (g_share == nullptr) {
        g_share = new BKDataShare;
        g_share->initLocalMapping();
    }
    return g_share;
}

void BKDataShare::purgeShareData() {
    if (g_share != nullptr) {
        g_share->release();
        g_share = nullptr;
    }
}

void BKDataShare::initLocalMapping() {
    SH_ASSERT(m_motos.empty());
    for (unsigned id = 1; id <= BKDefaults::kMotoCount; ++id) {
        BKDataMoto moto;
        mapMoto(id, moto);
        m_motos.push_back(moto);
    }
    SH_ASSERT(m_characters.empty());
    for (unsigned id = 1; id <= BKDefaults::kRoleCount; ++id) {
        BKDataCharacter character;
        mapCharacter(id, character);
        m_characters.push_back(character);
    }
}

void BKDataShare::mapMoto(unsigned id, BKDataMoto& moto) const {
    if (!SH_ASSERT(id >= 1 && id <= BKDefaults::kMotoCount)) {
        return;
    }
    const std::size_t row = id - 1;
    moto.id = id;
    for (std::size_t i = 0; i < BKDefaults::kMotoCfgCount; ++i) {
        moto.cfg[i] = BKDefaults::cfgMoto[row][i];
    }
    moto.name = localised(BKDefaults::nameMoto[row]);
    moto.shopImage = imagePath("mt/moto%u_shop.png", id);
    moto.description = localised(BKDefaults::descriptionMoto[row]);
    moto.wheelImage = imagePath("moto/moto%u_wheel.png", id);
    moto.backForkImage = imagePath("moto/moto%u_backFork.png", id);
    moto.frontForkImage = imagePath("moto/moto%u_frontFork.png", id);
    moto.chassisImage = imagePath("moto/moto%u_chassis.png", id);
}

void BKDataShare::mapCharacter(unsigned id, BKDataCharacter& character) const {
    if (!SH_ASSERT(id >= 1 && id <= BKDefaults::kRoleCount)) {
        return;
    }
    character.id = id;
    character.avatarImage = imagePath("avatar/tx_p%u_1.png", id);
    character.bodyImage = imagePath("role/role%u_body.png", id);
    character.name = localised(BKDefaults::nameRole[id - 1]);
    character.picture = imagePath("character/p%u_1.png", id);
    character.secondPicture = character.picture;
}

const BKDataMoto* BKDataShare::getMoto(unsigned id) const {
    return findById(m_motos, id);
}

const BKDataCharacter* BKDataShare::getCharacter(unsigned id) const {
    return findById(m_characters, id);
}

int BKDataShare::getSecondsPerLife() const {
    if (!MXInfo::isSceneUnlocked(1)) {
        return kSecondsPerLifeBeforeScene1;
    }
    return engine::UserDefault::sharedUserDefault()->getIntegerForKey(kSecondsPerLifeKey,
                                                                      BKDefaults::secondsPerLife);
}

void BKDataShare::sendLifeFullNotification(unsigned lives) {
    if (lives >= BKDefaults::fullLives) {
        DDApplication::cancelLocalNotification(kLifeNotificationId);
        return;
    }
    // The part of the running countdown that has already passed is not taken off.
    const int seconds = getSecondsPerLife() * static_cast<int>(BKDefaults::fullLives - lives) +
                        kLifeNotificationMargin;
    DDApplication::setLocalNotification(
        localised("Your Life has been refilled! let's start to play!"), kLifeNotificationId,
        seconds, 1);
}
