// The tools play a desktop player's lean keys (KeyboardTilt, in key scripts and the autopilot's
// proof runs) exactly as the desktop's key mapping makes the tilt: the same reading frame by
// frame, for presses, releases and a switch from one key to the other.

#include "KeyboardTilt.h"
#include "HostTestSupport.h"
#include "InputMapper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using hosttest::key;

TEST(KeyboardTiltTest, EasesLikeTheDesktopKeys) {
    constexpr double kFrame = 1.0 / 60;
    struct Hold {
        SDL_Scancode key; // SDL_SCANCODE_UNKNOWN: no lean key
        int frames;
    };
    const std::vector<Hold> holds = {{SDL_SCANCODE_RIGHT, 40},   {SDL_SCANCODE_UNKNOWN, 12},
                                     {SDL_SCANCODE_LEFT, 6},     {SDL_SCANCODE_RIGHT, 6},
                                     {SDL_SCANCODE_UNKNOWN, 60}, {SDL_SCANCODE_LEFT, 30}};
    InputMapper mapper;
    KeyboardTilt tilt;
    std::vector<InputCommand> ignored;
    SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
    int frame = 0;
    for (const Hold& hold : holds) {
        if (held != hold.key) {
            if (held != SDL_SCANCODE_UNKNOWN) {
                mapper.handleEvent(key(SDL_KEYUP, held), ignored);
            }
            if (hold.key != SDL_SCANCODE_UNKNOWN) {
                mapper.handleEvent(key(SDL_KEYDOWN, hold.key), ignored);
            }
            held = hold.key;
        }
        const double target = hold.key == SDL_SCANCODE_RIGHT  ? KeyboardTilt::kKeyTilt
                              : hold.key == SDL_SCANCODE_LEFT ? -KeyboardTilt::kKeyTilt
                                                              : 0.0;
        for (int i = 0; i < hold.frames; ++i, ++frame) {
            mapper.stepTilt(kFrame);
            ASSERT_EQ(tilt.step(target, kFrame), mapper.tilt()) << "frame " << frame;
        }
    }
    EXPECT_EQ(tilt.tilt(), -KeyboardTilt::kKeyTilt); // it snaps onto the key's tilt
    EXPECT_EQ(KeyboardTilt::kKeyTilt, InputMapper::kKeyTilt);
}

} // namespace
