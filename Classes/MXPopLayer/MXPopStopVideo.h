#pragma once

#include "MXPopLayer.h"

/// The stop pop-up of watch mode: close (back to the paused ride underneath) or replay.
class MXPopStopVideo : public MXPopLayer {
public:
    static MXPopStopVideo* create(engine::Vec2 point, MXLevelUILayer* raceController);

    /// Pops the watch-mode scene.
    void menuStopCallback(engine::Ref* sender);
    /// Plays the recording again from its start; a pending automatic stop pop-up is cancelled.
    void menuReplayCallback(engine::Ref* sender);
    /// Back acts as close.
    void keyBackClicked() override;
    /// After the closing animation: pops the watch-mode scene.
    void popSceneCallback();

protected:
    MXPopStopVideo() = default;
    bool initStopVideo(engine::Vec2 point, MXLevelUILayer* raceController);
};
