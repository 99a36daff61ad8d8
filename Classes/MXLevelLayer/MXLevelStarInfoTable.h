/*
 * Maps a level to the two finish times that decide its stars, as data fixed at compile time.
 * MXLevelStarInfoFor turns a scene index and a level index into one flat position in
 * MXLevelStarInfoTable and returns a copy of that entry. The table is a run of 40-entry blocks in
 * scene order, so a scene with fewer levels has to be padded to 40 or each later scene would read
 * another level's limits. A change of the block size must therefore go together with a change of
 * the rows.
 */
#pragma once

#include "CNCommon.h"

#include <array>
#include <cstddef>

/// Time limits of one level, in seconds: a finish at or under `threeStars` earns three stars, at
/// or under `twoStars` two, any other finish one.
struct MXLevelStarInfo {
    // The smaller of the two in each used entry, because the limits are tested from three stars
    // downwards. The default of 0 lies below any positive finish time, so an empty entry does not
    // grant extra stars to one.
    float threeStars = 0;
    // With the first entry, 8.78 and 9.06, a finish of 9.06 s still earns two stars and 9.07 s
    // earns one.
    float twoStars = 0;
};

/// Levels per scene in the star table (the largest scene).
constexpr int kMXStarTableLevelsPerScene = 40;
/// Entries of the star table.
constexpr std::size_t kMXStarTableSize = kCNSceneAmount * kMXStarTableLevelsPerScene;

/// Star limits of every level, indexed by scene × 40 + level; entries past a scene's level count
/// are 0.
constexpr std::array<MXLevelStarInfo, kMXStarTableSize> MXLevelStarInfoTable = {{
    // Scene 0
    {8.78f, 9.06f},
    {11.02f, 11.66f},
    {10.86f, 11.26f},
    {13.2f, 13.86f},
    {12.95f, 13.23f},
    {8.73f, 9.43f},
    {9.43f, 9.6f},
    {11.93f, 12.46f},
    {10.94f, 11.15f},
    {8.44f, 8.54f},
    {12.1f, 12.33f},
    {15.33f, 15.9f},
    {14.93f, 16.2f},
    {13.3f, 13.76f},
    {17.12f, 17.98f},
    {15.4f, 15.83f},
    {11.1f, 11.45f},
    {10.1f, 10.4f},
    {16.43f, 16.54f},
    {7.9f, 8.5f},
    {15.89f, 16.4f},
    {19.43f, 19.73f},
    {13.18f, 13.53f},
    {13.36f, 13.86f},
    {20.93f, 21.66f},
    {11.35f, 11.9f},
    {13.7f, 13.9f},
    {11.7f, 12.3f},
    {14.03f, 14.3f},
    {9.8f, 10.03f},
    {17.1f, 18.46f},
    {14.96f, 15.36f},
    {18.56f, 19.1f},
    {17.3f, 18.23f},
    {24.8f, 25.66f},
    {19.26f, 20.16f},
    {15.6f, 16.0f},
    {13.9f, 15.1f},
    {19.33f, 19.9f},
    {18.45f, 19.06f},
    // Scene 1
    {20.73f, 20.96f},
    {18.03f, 18.5f},
    {20.86f, 21.73f},
    {15.66f, 16.27f},
    {16.36f, 16.6f},
    {17.7f, 18.4f},
    {14.83f, 15.0f},
    {14.23f, 15.3f},
    {17.63f, 18.23f},
    {15.43f, 15.6f},
    {18.66f, 19.1f},
    {15.8f, 16.76f},
    {18.4f, 18.9f},
    {18.9f, 19.36f},
    {17.6f, 18.36f},
    {15.03f, 15.4f},
    {15.56f, 17.06f},
    {17.5f, 18.0f},
    {17.66f, 18.6f},
    {16.3f, 16.75f},
    {21.06f, 21.4f},
    {20.8f, 21.4f},
    {20.53f, 21.33f},
    {17.26f, 17.63f},
    {21.16f, 25.4f},
    {18.13f, 18.4f},
    {17.66f, 18.3f},
    {16.4f, 16.73f},
    {21.23f, 22.0f},
    {13.66f, 14.36f},
    // Scene 1, unused slots
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    // Scene 2
    {20.3f, 20.93f},
    {22.1f, 23.86f},
    {24.5f, 25.3f},
    {24.95f, 25.83f},
    {20.0f, 26.0f},
    {25.63f, 25.76f},
    {24.2f, 24.9f},
    {26.3f, 28.0f},
    {26.3f, 26.83f},
    {27.96f, 28.86f},
    {24.4f, 25.4f},
    {23.2f, 24.4f},
    {25.35f, 25.75f},
    {28.35f, 28.8f},
    {28.95f, 29.35f},
    {23.36f, 25.56f},
    {23.76f, 24.83f},
    {23.2f, 23.9f},
    {27.53f, 28.73f},
    {24.73f, 27.36f},
    {26.7f, 27.7f},
    {26.33f, 26.76f},
    {28.4f, 28.93f},
    {26.96f, 28.96f},
    {22.6f, 22.8f},
    {26.86f, 27.26f},
    {28.2f, 28.7f},
    {27.36f, 28.43f},
    {26.13f, 27.36f},
    {25.96f, 26.5f},
    // Scene 2, unused slots
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    // Scene 3
    {25.13f, 25.8f},
    {25.43f, 29.6f},
    {24.53f, 26.43f},
    {20.76f, 25.16f},
    {26.44f, 27.89f},
    {19.5f, 20.0f},
    {19.0f, 19.6f},
    {23.23f, 23.58f},
    {17.8f, 19.0f},
    {18.13f, 18.9f},
    {22.2f, 24.0f},
    {25.03f, 25.4f},
    {19.76f, 20.56f},
    {22.26f, 23.1f},
    {21.76f, 22.2f},
    {28.07f, 28.71f},
    {24.83f, 25.8f},
    {21.6f, 22.6f},
    {22.58f, 22.89f},
    {26.53f, 26.8f},
    {22.2f, 23.4f},
    {24.4f, 25.26f},
    {23.7f, 24.4f},
    {21.83f, 22.6f},
    {21.5f, 22.83f},
    {19.46f, 19.96f},
    {19.2f, 20.23f},
    {19.71f, 20.72f},
    {19.7f, 20.5f},
    {22.26f, 23.63f},
    // Scene 3, unused slots
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f},
}};

/// The star limits of a level; all 0 for indices outside the table.
constexpr MXLevelStarInfo MXLevelStarInfoFor(int sceneIndex, int levelIndex) {
    // Both indices are checked rather than the resulting position: scene 0 with level 40 would
    // give position 40, which is inside the table but belongs to scene 1.
    if (sceneIndex < 0 || sceneIndex >= kCNSceneAmount || levelIndex < 0 ||
        levelIndex >= kMXStarTableLevelsPerScene) {
        // Zero limits let a caller that compares a positive time fall through to one star, without
        // a separate error path.
        return {};
    }
    // Scene 2, level 4 gives 2 × 40 + 4 = 84, the entry {20.0, 26.0}. The conversion comes after
    // the checks because a negative int would become a huge std::size_t.
    return MXLevelStarInfoTable[static_cast<std::size_t>(sceneIndex * kMXStarTableLevelsPerScene +
                                                         levelIndex)];
}
