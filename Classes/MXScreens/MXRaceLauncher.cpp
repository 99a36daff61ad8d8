/*
 * Keeps a bare scene at the bottom of the stack and pushes a race over it each time its enter
 * transition finishes. When that race is popped, the same callback runs again and starts another
 * one from the stored m_race.
 */
#include "MXRaceLauncher.h"

#include "MXLevelUILayer.h"

#include "engine/Director.h"
#include "engine/Scene.h"

MXRaceLauncher* MXRaceLauncher::create(const MXLaunchRace& race) {
    auto* layer = new MXRaceLauncher(race);
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

engine::Scene* MXRaceLauncher::scene(const MXLaunchRace& race) {
    engine::Scene* scene = engine::Scene::create();
    // A launcher that fails to initialise leaves the caller with an empty scene, not a null one.
    if (MXRaceLauncher* launcher = create(race)) {
        scene->addChild(launcher);
    }
    return scene;
}

engine::Scene* MXRaceLauncher::raceScene(const MXLaunchRace& race) {
    return MXLevelUILayer::createScene(race.sceneIndex, race.levelIndex, race.cameraMode,
                                       kMXGameModeSingle, kMXRacePhaseRace);
}

void MXRaceLauncher::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Not from inside the scene change that made this scene current.
    scheduleOnce(engine::schedule_selector(&MXRaceLauncher::openRace), 0);
}

void MXRaceLauncher::openRace(float) {
    engine::Director::getInstance()->pushScene(raceScene(m_race));
}
