/*
 * Holds the player's single record and moves it to and from its file. The first shareGame call
 * builds the defaults and lets deserialize overwrite them; after that callers change the public
 * fields directly and call flush to keep the changes.
 */
#include "BKDataGame.h"

#include "BKDefaults.h"
#include "CJsonSerializer.h"
#include "DDApplication.h"
#include "FJsonSerializer.h"
#include "SHJson.h"

using SHSupports::SHJson;

namespace {

BKDataGame* g_game = nullptr;

/// Rider and bike the player holds when the record has none.
constexpr unsigned kFirstRole = 1;
constexpr unsigned kFirstMoto = 1;

} // namespace

BKDataGame* BKDataGame::shareGame() {
    if (g_game == nullptr) {
        g_game = new BKDataGame;
        // A missing or unreadable file leaves the defaults.
        [[maybe_unused]] const bool loaded = FJsonSerializer::deserialize(g_game, kFileName);
    }
    return g_game;
}

// Does not flush first, so unsaved changes are lost, and pointers from earlier shareGame calls
// dangle.
void BKDataGame::purgeShareGame() {
    delete g_game;
    g_game = nullptr;
}

BKDataGame::BKDataGame()
    : uid(BKDefaults::uid), motoID(BKDefaults::motoID), characterID(BKDefaults::avatarID),
      lives(BKDefaults::fullLives),
      nick(DDApplication::getDeviceName()), roles{kFirstRole}, motos{kFirstMoto} {}

bool BKDataGame::flush() const {
    return FJsonSerializer::serialize(this, kFileName);
}

void BKDataGame::serialize(Json::Value& root) const {
    root["uid"] = uid;
    root["motoID"] = motoID;
    root["characterID"] = characterID;
    root["lives"] = lives;
    root["nick"] = nick;
    root["roles"] = CJsonSerializer::serialize(roles);
    root["motos"] = CJsonSerializer::serialize(motos);
}

void BKDataGame::deserialize(const Json::Value& root) {
    uid = SHJson::getUInt(root, "uid", BKDefaults::uid);
    motoID = SHJson::getUInt(root, "motoID", BKDefaults::motoID);
    characterID = SHJson::getUInt(root, "characterID", BKDefaults::avatarID);
    lives = SHJson::getUInt(root, "lives", BKDefaults::fullLives);
    // The key's presence decides, not its content, so the device name stands in only when no nick
    // was stored.
    nick = SHJson::hasMember(root, "nick") ? SHJson::getString(root, "nick")
                                           : DDApplication::getDeviceName();
    CJsonSerializer::deserialize(roles, SHJson::member(root, "roles"));
    CJsonSerializer::deserialize(motos, SHJson::member(root, "motos"));
    // Keeps the rule that both lists hold at least one id: an empty "roles" becomes {1}, and so
    // does an empty "motos" below.
    if (roles.empty()) {
        roles.push_back(kFirstRole);
    }
    if (motos.empty()) {
        motos.push_back(kFirstMoto);
    }
}
