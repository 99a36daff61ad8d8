// The tools play a desktop player's lean keys (KeyboardTilt, in key scripts and the autopilot's
// proof runs) exactly as the desktop's key mapping makes the tilt: the same reading frame by
// frame, for presses, releases and a switch from one key to the other.

#include "KeyboardTilt.h"
#include "HostTestSupport.h"
#include "InputMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// The share of the way eased each frame is kept from one frame to the next: frames of another
// length, or none at all, must still ease exactly as the plain formula does.
TEST(KeyboardTiltTest, FramesOfChangingLengthEaseAsThePlainFormula) {
    struct Frame {
        double target;
        double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Frame> frames = {
        {0.3, 1.0 / 60},  {0.3, 1.0 / 60},  {0.3, 1.0 / 30},  {0.3, 1.0 / 60}, {0.3, 0},
        {0.3, nan},       {0.3, 1.0 / 120}, {-0.3, 1.0 / 60}, {-0.3, -1},      {-0.3, 1.0 / 60},
        {0.0, 1.0 / 144}, {0.0, 1.0 / 144}, {0.0, 1.0 / 60},  {0.3, 1.0 / 60},
    };
    KeyboardTilt tilt;
    double plain = 0;
    for (int i = 0; i < 200; ++i) {
        const Frame& frame = frames[std::size_t(i) % frames.size()];
        if (frame.seconds > 0 && std::isfinite(frame.seconds)) {
            plain += (frame.target - plain) *
                     (1.0 - std::exp(-frame.seconds / KeyboardTilt::kTimeConstant));
        }
        if (std::abs(frame.target - plain) < KeyboardTilt::kSnap) {
            plain = frame.target;
        }
        ASSERT_EQ(tilt.step(frame.target, frame.seconds), plain) << "frame " << i;
    }
}

} // namespace
