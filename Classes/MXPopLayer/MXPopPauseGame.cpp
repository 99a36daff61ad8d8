/*
 * Lays out the pause menu and carries out its choices. What a choice costs, a try or a life, is
 * charged at the press, while the new ride or the scene change waits for close() to finish its
 * animation. Both ways out share leave(), which is handed the method that ends the scene.
 */
#include "MXPopPauseGame.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "MXLevelUILayer.h"
#include "MXUtility.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"

namespace {

constexpr const char* kPauseImage = "iui/pause_db.png";
constexpr const char* kGameToLobbyNotification = "NOTIFICATION_GAME_TO_LOBBY";

} // namespace

MXPopPauseGame* MXPopPauseGame::create(engine::Vec2 point, MXLevelUILayer* raceController) {
    auto* pop = new MXPopPauseGame;
    if (!pop->initPause(point, raceController)) {
        pop->release();
        return nullptr;
    }
    return engine::autoreleased(pop);
}

bool MXPopPauseGame::initPause(engine::Vec2 point, MXLevelUILayer* raceController) {
    if (!initWithRaceController(point, raceController)) {
        return false;
    }
    // The picture is swapped before any button is added, because addButton() reads the panel
    // centre at the time of the call.
    showPanelImage(kPauseImage);
    setKeypadEnabled(true);

    // A reset takes one try, so two are needed for one to remain. Without a controller the button
    // is left out as well.
    const bool canReset = raceController != nullptr && raceController->getTriesCount() >= 2;
    const float step = canReset ? kFourButtonStep : kThreeButtonStep;
    // A column centred on the panel: four buttons at ±1.5 and ±0.5 steps, three at +1, 0, −1.
    float y = canReset ? 1.5f * step : step;
    // Each call places one button at the current y and moves down a step: 79.5, 26.5, -26.5, -79.5
    // with reset, or 66, 0, -66 without. The inner lambda copies the method pointer, since it
    // outlives this function.
    auto button = [&](const std::string& normal, const std::string& selected,
                      void (MXPopPauseGame::*pressed)(engine::Ref*)) {
        addButton(normal, selected, {0, y}, [this, pressed] { (this->*pressed)(nullptr); });
        y -= step;
    };
    button(localisedFile("iui/r_1.png"), localisedFile("iui/r_2.png"),
           &MXPopPauseGame::menuResumeCallback);
    if (canReset) {
        button(localisedFile("iui/r1_1.png"), localisedFile("iui/r1_2.png"),
               &MXPopPauseGame::menuResetCallback);
    }
    button(localisedFile("iui/l_1.png"), localisedFile("iui/l_2.png"),
           &MXPopPauseGame::menuLevelSelectCallback);
    button(localisedFile("iui/b_1.png"), localisedFile("iui/b_2.png"),
           &MXPopPauseGame::menuBackHomeCallback);
    return true;
}

void MXPopPauseGame::menuResumeCallback(engine::Ref*) {
    putRaceControllerOnStage();
    close(kCloseToRace);
}

void MXPopPauseGame::keyBackClicked() {
    if (getMenu()->isEnabled()) {
        menuResumeCallback(nullptr);
    }
}

void MXPopPauseGame::menuResetCallback(engine::Ref*) {
    MXLevelUILayer* race = getRaceController();
    if (race != nullptr) {
        // The button only exists with two tries or more.
        if (SH_ASSERT(race->getTriesCount() >= 2)) {
            race->setTriesCount(race->getTriesCount() - 1);
        }
        // Set together with the lowered count, before the follow-up builds the new ride: with 3
        // tries, the press leaves 2 for it.
        race->setRetryMark(true);
    }
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { resetGameCallback(); });
}

void MXPopPauseGame::resetGameCallback() {
    if (MXLevelUILayer* race = getRaceController()) {
        // Called directly instead of through the scheduler, so the elapsed time passed is 0.
        race->resetGameCallback(0);
    }
}

void MXPopPauseGame::leave(void (MXPopPauseGame::*followUp)()) {
    MXLevelUILayer* race = getRaceController();
    // With no controller or no ride there is nothing to charge for, and leaving goes on.
    const MXLevelLayer* ride = race != nullptr ? race->getLevelLayer() : nullptr;
    // Leaving before the first touch is free.
    if (ride != nullptr && ride->isStarted()) {
        SH_ASSERT(BKDataGame::shareGame()->lives > 0);
        BKDataShare::shareData()->lifeReduce(1);
    }
    MXUtility::setResourceDirectory(true);
    putRaceControllerOnStage();
    close(kCloseLeaving, [this, followUp] {
        if (MXLevelUILayer* controller = getRaceController()) {
            // A reset still scheduled on the controller is cancelled before the scene goes, so it
            // cannot build another ride after the player has chosen to leave.
            controller->unschedule(engine::schedule_selector(&MXLevelUILayer::resetGameCallback));
        }
        (this->*followUp)();
    });
}

void MXPopPauseGame::menuLevelSelectCallback(engine::Ref*) {
    leave(&MXPopPauseGame::popSceneCallback);
}

void MXPopPauseGame::menuBackHomeCallback(engine::Ref*) {
    leave(&MXPopPauseGame::backHomeCallback);
}

void MXPopPauseGame::popSceneCallback() {
    engine::Director::getInstance()->popScene();
}

void MXPopPauseGame::backHomeCallback() {
    // Posted before the pop, so observers are called while the race scene is still the current
    // one.
    engine::NotificationCenter::getInstance()->postNotification(kGameToLobbyNotification);
    engine::Director::getInstance()->popScene();
}
