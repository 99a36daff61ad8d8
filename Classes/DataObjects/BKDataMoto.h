#pragma once

#include "BKDefaults.h"

#include <string>

/// One bike of the catalogue. Image paths are resource names.
struct BKDataMoto {
    /// Catalogue id, 1 … 8.
    unsigned id = 0;
    /// Configuration row: speed bonus in percent, shield count, unused, handling bonus in
    /// percent.
    unsigned cfg[BKDefaults::kMotoCfgCount] = {};
    /// Localised name.
    std::string name;
    /// Garage picture, "mt/moto%d_shop.png".
    std::string shopImage;
    /// Localised description (may be empty).
    std::string description;
    /// "moto/moto%d_wheel.png".
    std::string wheelImage;
    /// "moto/moto%d_backFork.png".
    std::string backForkImage;
    /// "moto/moto%d_frontFork.png".
    std::string frontForkImage;
    /// "moto/moto%d_chassis.png".
    std::string chassisImage;
};
