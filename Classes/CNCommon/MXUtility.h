#pragma once

#include "engine/Geometry.h"

#include <string>

namespace engine {
class Node;
}

/// The game's small helpers shared by many screens.
class MXUtility {
public:
    /// Points the file utilities at the game's resource sub-directory ("iphone"). Both values
    /// of the flag select it; the race screens call it before they load and when they leave.
    static void setResourceDirectory(bool forRace);

    /// Scales `node` so that its content fits inside `size`: min(width ratio, height ratio).
    /// A node without content (zero width or height) keeps its scale.
    static void scaleNode(engine::Node* node, const engine::Size& size);

    /// Full title of a level: "1-11" for a normal level, "1-S1" for a special one.
    static std::string getStageLevelTitle(int sceneIndex, int levelIndex);
    /// Short title on a level button: "11" for a normal level, "s-1" for a special one.
    static std::string getLevelTitle(int sceneIndex, int levelIndex);

    /// Resource sub-directory of the game's pictures and levels.
    static constexpr const char* kResourceDirectory = "iphone";
};
