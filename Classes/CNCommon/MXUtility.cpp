#include "MXUtility.h"

#include "engine/FileUtils.h"
#include "engine/Node.h"

#include <algorithm>
#include <cstdio>

namespace {

/// Normal and special tracks of a scene, and each level's number on its track.
struct LevelOnTrack {
    bool special = false;
    int number = 0; // 1-based
};

LevelOnTrack levelOnTrack(int sceneIndex, int levelIndex) {
    // Scene 0 starts with ten normal levels in a row; after them, and in every other scene,
    // even indices are normal and odd ones special.
    if (sceneIndex == 0) {
        if (levelIndex <= 9) {
            return {false, levelIndex + 1};
        }
        if (levelIndex % 2 == 0) {
            return {false, (levelIndex - 10) / 2 + 11};
        }
        return {true, (levelIndex - 9) / 2};
    }
    if (levelIndex % 2 == 0) {
        return {false, levelIndex / 2 + 1};
    }
    return {true, (levelIndex + 1) / 2};
}

} // namespace

void MXUtility::setResourceDirectory(bool /*forRace*/) {
    engine::FileUtils::getInstance()->setResourceDirectory(kResourceDirectory);
}

void MXUtility::scaleNode(engine::Node* node, const engine::Size& size) {
    if (node == nullptr) {
        return;
    }
    const engine::Size content = node->getContentSize();
    if (content.width <= 0 || content.height <= 0) {
        return;
    }
    node->setScale(std::min(size.width / content.width, size.height / content.height));
}

std::string MXUtility::getStageLevelTitle(int sceneIndex, int levelIndex) {
    const LevelOnTrack level = levelOnTrack(sceneIndex, levelIndex);
    char title[32];
    std::snprintf(title, sizeof title, level.special ? "%d-S%d" : "%d-%d", sceneIndex + 1,
                  level.number);
    return title;
}

std::string MXUtility::getLevelTitle(int sceneIndex, int levelIndex) {
    const LevelOnTrack level = levelOnTrack(sceneIndex, levelIndex);
    char title[32];
    std::snprintf(title, sizeof title, level.special ? "s-%d" : "%.2d", level.number);
    return title;
}
