#pragma once

#include "MXPopLayer.h"

/// The offer to watch the level's shipped recording (the watch button of ride mode).
class MXPopLookVideo : public MXPopLayer {
public:
    static MXPopLookVideo* create(engine::Vec2 point, MXLevelUILayer* raceController);

    /// Watch: the recording plays in a scene pushed over the race.
    void menuYesCallback(engine::Ref* sender);
    /// Not now: back to the race ("Touch To Resume!" if the ride had started).
    void menuNoCallback(engine::Ref* sender);
    /// Back acts as no.
    void keyBackClicked() override;
    /// After the closing animation: pushes the watch-mode scene.
    void playVideoCallback();

protected:
    MXPopLookVideo() = default;
    bool initLookVideo(engine::Vec2 point, MXLevelUILayer* raceController);
};
