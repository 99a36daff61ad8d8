#pragma once

#include "MXPopLayer.h"

/// The pause pop-up of ride mode: resume, reset (while two or more tries are left), level
/// selection and back to the lobby. Leaving a started ride costs a life; a reset costs a try.
class MXPopPauseGame : public MXPopLayer {
public:
    /// Vertical step between the buttons of the four-button column, points.
    static constexpr float kFourButtonStep = 53;
    /// Vertical step of the three-button column (no reset), points.
    static constexpr float kThreeButtonStep = 66;

    static MXPopPauseGame* create(engine::Vec2 point, MXLevelUILayer* raceController);

    /// The ride waits under "Touch To Resume!"; the shade lifts.
    void menuResumeCallback(engine::Ref* sender);
    /// One try less, and a new ride that keeps the lowered tries count.
    void menuResetCallback(engine::Ref* sender);
    /// Back to level selection (a life if the ride had started).
    void menuLevelSelectCallback(engine::Ref* sender);
    /// Back to the lobby (a life if the ride had started).
    void menuBackHomeCallback(engine::Ref* sender);
    /// Back acts as resume.
    void keyBackClicked() override;

    /// After the closing animation: the race controller builds the new ride.
    void resetGameCallback();
    /// After the closing animation: the race scene is popped.
    void popSceneCallback();
    /// After the closing animation: "NOTIFICATION_GAME_TO_LOBBY", then the race scene is popped.
    void backHomeCallback();

protected:
    MXPopPauseGame() = default;
    bool initPause(engine::Vec2 point, MXLevelUILayer* raceController);

private:
    /// Level selection and back to the lobby: the life of a started ride, then leave.
    void leave(void (MXPopPauseGame::*followUp)());
};
