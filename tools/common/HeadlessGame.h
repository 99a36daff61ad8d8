#pragma once

#include "engine/Platform.h"
#include "engine/Sound.h"

#include <memory>
#include <string>

/// The game set up without a window for a command-line tool, for the whole run: a null platform
/// and sound, the resource root, the game's start-up data, no game server, and one policy for the
/// game's assertions (each goes to standard error as "TOOL: assertion: TEXT" and the run goes on,
/// as a release build's would). A writable directory it makes itself is thrown away at the end, so
/// its stored settings are written without disk syncs. The destructor takes it all down again,
/// drains the autorelease pool, and removes the writable directory when it made it. One at a
/// time.
class HeadlessGame {
public:
    /// What the game runs on.
    struct Options {
        /// The writable directory; empty: a fresh temporary one, removed at the end.
        std::string dataDirectory;
        /// The resource root; empty: the engine's default.
        std::string resources;
        /// Builds the game's static tables (scenes, animations) and writes the first-launch
        /// progress values into the stored settings, as the game's start does. Off for a tool
        /// that must not write to the stored settings.
        bool startGame = true;
    };

    /// Sets the game up for `tool` (the name its messages start with). With `platform` given,
    /// the game runs on that one (its writable directory is left alone) instead of its own.
    HeadlessGame(std::string tool, const Options& options,
                 engine::NullPlatform* platform = nullptr);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// The platform the game runs on.
    engine::NullPlatform& platform() { return *m_platform; }

private:
    std::unique_ptr<engine::NullPlatform> m_ownPlatform;
    engine::NullPlatform* m_platform;
    engine::NullSound m_sound;
    bool m_ownDirectory;
};
