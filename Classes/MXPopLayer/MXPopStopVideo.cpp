/*
 * Offers to leave a recording or play it again. Both choices put the race controller back on stage
 * first and act after the closing animation; the back key takes the same path as the close button.
 */
#include "MXPopStopVideo.h"

#include "MXLevelUILayer.h"

#include "engine/Director.h"
#include "engine/Menu.h"

MXPopStopVideo* MXPopStopVideo::create(engine::Vec2 point, MXLevelUILayer* raceController) {
    auto* pop = new MXPopStopVideo;
    if (!pop->initStopVideo(point, raceController)) {
        pop->release();
        return nullptr;
    }
    return engine::autoreleased(pop);
}

bool MXPopStopVideo::initStopVideo(engine::Vec2 point, MXLevelUILayer* raceController) {
    if (!initWithRaceController(point, raceController)) {
        return false;
    }
    setKeypadEnabled(true);
    // Close is on the left and replay on the right, mirrored 60 points either side of the panel
    // centre.
    addButton(localisedFile("iui/help_close_1.png"), localisedFile("iui/help_close_2.png"),
              {-60, -38}, [this] { menuStopCallback(nullptr); });
    addButton(localisedFile("iui/help_replay_1.png"), localisedFile("iui/help_replay_2.png"),
              {60, -38}, [this] { menuReplayCallback(nullptr); });
    addToPanel("iui/tb.png", {-80, 22});
    addToPanel(localisedFile("iui/nr_2.png"), {28, 22});
    return true;
}

void MXPopStopVideo::menuStopCallback(engine::Ref*) {
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { popSceneCallback(); });
}

void MXPopStopVideo::popSceneCallback() {
    engine::Director::getInstance()->popScene();
}

void MXPopStopVideo::menuReplayCallback(engine::Ref*) {
    putRaceControllerOnStage();
    close(kCloseToRace, [this] {
        if (MXLevelUILayer* race = getRaceController()) {
            // The pending end-of-video call belongs to the finished playback; it is dropped before
            // the level is rebuilt so that it cannot interrupt the new one.
            race->unschedule(engine::schedule_selector(&MXLevelUILayer::videoOverCallback));
            race->createLevelAndInitBG();
        }
    });
}

void MXPopStopVideo::keyBackClicked() {
    // Once a choice has disabled the menu, the back key does nothing.
    if (getMenu()->isEnabled()) {
        menuStopCallback(nullptr);
    }
}
