#pragma once

#include <cstdint>
#include <string>

/// One scene's background and terrain images. Six of the texts are filled at start-up; the
/// others are part of the record's layout and are neither set nor read.
struct BKDataStage {
    std::int32_t reservedNumber = 0;
    std::string reservedText1;
    std::string reservedText2;
    /// Ground fill, "scene/scene%d_ground.png".
    std::string ground;
    /// Road strip on the ground, "scene/scene%d_road.png".
    std::string road;
    /// Rails, "scene/scene%d_rail.png".
    std::string rail;
    /// Second background layer, "scene/scene%d_bg2.png".
    std::string background2;
    /// Third background layer, "scene/scene%d_bg3.png".
    std::string background3;
    /// Endless background, "scene/scene%d_bginfinity.jpg".
    std::string backgroundInfinity;
    std::int32_t reservedTrailer = 0;
};

/// Number of scenes.
constexpr int kBKSceneCount = 4;

/// The scene table, filled by `CNInitData` and read by the race screen.
extern BKDataStage g_bkAloneScene[kBKSceneCount];
