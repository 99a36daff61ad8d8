// Fuzz target for the level loader: random property lists through the loader, then the terrain
// body and one world step with a wheel on it. Nothing may crash, hang or read out of bounds.

#include "CNLevelData.h"
#include "CNPhysics.h"

#include "engine/FileUtils.h"

#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kLevelSegmentsToStep = 4096;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<engine::ValueMap> root =
        engine::FileUtils::valueMapFromPlistData(data, size);
    if (!root) {
        return 0;
    }
    const CNLevelData level = CNLoadLevelData(*root);
    const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
    CNCreateTerrainBody(*world, level.mainLines);
    if (level.bikePosition) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = CNConvertToPhysics(*level.bikePosition);
        b2CircleShape wheel;
        wheel.m_radius = 0.328125f;
        world->CreateBody(&def)->CreateFixture(&wheel, 1.0f);
    }
    // The broad phase's first step is quadratic in segments that overlap one another; step only
    // levels of a size the game ships, so that a pile of thousands of stacked edges is not
    // mistaken for a hang.
    if (level.mainLines.size() <= kLevelSegmentsToStep) {
        CNStepWorld(*world);
    }
    return 0;
}
