#pragma once

#include "engine/Application.h"

/// The host's own application for `velorak --scene sample`, a try-out of the desktop host without
/// the game: it sets the director up as the game's start-up does (design height 320, 60 frames
/// per second) and shows the sample scene.
/// Going to the background stops the frames and pauses the music; coming back resumes both.
class SampleApplication : public engine::Application {
public:
    /// Background music of the sample scene.
    static constexpr const char* kMusic = "main_bg.mp3";
    /// Music volume, 0–1 (the sample should not drown out the room).
    static constexpr float kMusicVolume = 0.5f;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
