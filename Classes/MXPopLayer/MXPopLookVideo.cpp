/*
 * Asks whether to watch a recording and routes both answers through the base class's close(). Yes
 * starts playback only once the panel has shrunk; no, or the back key, just returns to the race.
 */
#include "MXPopLookVideo.h"

#include "MXLevelUILayer.h"

#include "engine/Menu.h"

MXPopLookVideo* MXPopLookVideo::create(engine::Vec2 point, MXLevelUILayer* raceController) {
    auto* pop = new MXPopLookVideo;
    if (!pop->initLookVideo(point, raceController)) {
        pop->release();
        return nullptr;
    }
    return engine::autoreleased(pop);
}

bool MXPopLookVideo::initLookVideo(engine::Vec2 point, MXLevelUILayer* raceController) {
    if (!initWithRaceController(point, raceController)) {
        return false;
    }
    setKeypadEnabled(true);
    // Yes sits 60 points right of the panel centre and no 60 points left, both 38 below it.
    addButton(localisedFile("iui/help_yes_1.png"), localisedFile("iui/help_yes_2.png"), {60, -38},
              [this] { menuYesCallback(nullptr); });
    addButton(localisedFile("iui/help_no_1.png"), localisedFile("iui/help_no_2.png"), {-60, -38},
              [this] { menuNoCallback(nullptr); });
    addToPanel("iui/tb.png", {-86, 22});
    addToPanel(localisedFile("iui/nr_1.png"), {28, 22});
    return true;
}

void MXPopLookVideo::menuYesCallback(engine::Ref*) {
    putRaceControllerOnStage();
    // Capturing this is sound because close() retains the pop-up until the follow-up has run.
    close(kCloseLeaving, [this] { playVideoCallback(); });
}

void MXPopLookVideo::playVideoCallback() {
    if (MXLevelUILayer* race = getRaceController()) {
        race->menuPlayVideoCallback(nullptr);
    }
}

void MXPopLookVideo::menuNoCallback(engine::Ref*) {
    putRaceControllerOnStage();
    close(kCloseToRace);
}

void MXPopLookVideo::keyBackClicked() {
    // close() disables the menu, so a back key during the closing animation is ignored.
    if (getMenu()->isEnabled()) {
        menuNoCallback(nullptr);
    }
}
