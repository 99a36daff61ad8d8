#pragma once

#include "IJsonSerializable.h"

#include <string>
#include <vector>

/// The player's record, kept in the encrypted "game.json": user id, nick name, lives, the chosen
/// bike and rider and the bikes and riders the player holds.
class BKDataGame : public IJsonSerializable {
public:
    /// The record; the first call makes it with the defaults and then reads "game.json" when
    /// that file exists and parses.
    static BKDataGame* shareGame();
    /// Drops the record so the next `shareGame` reads it afresh (tests and tools that switch
    /// writable directories).
    static void purgeShareGame();

    /// A record with the defaults (the nick is the device name the host reports).
    BKDataGame();

    /// Writes "game.json"; false when the file could not be written (the next flush tries
    /// again).
    bool flush() const;

    void serialize(Json::Value& root) const override;
    void deserialize(const Json::Value& root) override;

    /// Server user id; 0 before the first login.
    unsigned uid;
    /// Chosen bike id.
    unsigned motoID;
    /// Chosen rider id.
    unsigned characterID;
    /// Lives; may go above the full count through gifts.
    unsigned lives;
    /// Nick name shown to friends.
    std::string nick;
    /// Rider ids held by the player; never empty.
    std::vector<unsigned> roles;
    /// Bike ids held by the player; never empty.
    std::vector<unsigned> motos;

    /// Name of the record's file.
    static constexpr const char* kFileName = "game.json";
};
