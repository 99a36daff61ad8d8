#pragma once

#include "MXApplication.h"

#include "engine/Layer.h"

namespace engine {
class Scene;
}

/// Stands under a race that was opened straight away (`velorak --race`): whenever it becomes the
/// running scene — at the start, or when the race is left by its pause or result pop-up — it
/// opens a fresh race of its level on top of itself.
class MXRaceLauncher : public engine::Layer {
public:
    static MXRaceLauncher* create(const MXLaunchRace& race);
    /// A scene holding a launcher for `race`.
    static engine::Scene* scene(const MXLaunchRace& race);
    /// The race scene itself.
    static engine::Scene* raceScene(const MXLaunchRace& race);

    void onEnterTransitionDidFinish() override;
    /// Pushes the race (on the frame after this scene became current).
    void openRace(float dt);

protected:
    explicit MXRaceLauncher(const MXLaunchRace& race) : m_race(race) {}

private:
    MXLaunchRace m_race;
};
