#pragma once

#include <string>

/// One rider of the catalogue. Image paths are resource names.
struct BKDataCharacter {
    /// Catalogue id, 1 … 6.
    unsigned id = 0;
    /// Avatar, "avatar/tx_p%d_1.png".
    std::string avatarImage;
    /// Body drawn on the bike, "role/role%d_body.png".
    std::string bodyImage;
    /// Localised name.
    std::string name;
    /// Full picture, "character/p%d_1.png".
    std::string picture;
    /// Second picture field; holds the same path as `picture`.
    std::string secondPicture;
};
