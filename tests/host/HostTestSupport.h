/*
 * Builds SDL events by hand and provides the fixture that the engine-based host tests derive from.
 * Each builder starts from a zeroed event and fills only the fields named by its parameters, so
 * code under test that reads another field sees zero. The fixture installs its own platform for
 * the length of a test and resets the engine's singletons on both sides of it. A derived fixture
 * runs the base SetUp before its own steps and the base TearDown after them.
 */
#pragma once

// Shared set-up of the desktop host's tests: a headless platform, the engine's singletons left
// clean, and SDL events made by hand (the mapper reads plain SDL_Event values; SDL need not run).

#include "engine/Accelerometer.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Platform.h"
#include "engine/TouchDispatcher.h"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <memory>

namespace hosttest {

// The default source 0 is an ordinary mouse; passing SDL_TOUCH_MOUSEID makes the event look like
// one SDL derives from a touch.
inline SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                             Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Unlike mouse positions, x and y are fractions of the window, from 0 at the left or top to 1 at
// the right or bottom.
inline SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// Only the scancode is set, so the key is known by its place on the keyboard; the layout-dependent
// key symbol stays zero.
inline SDL_Event key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

// Sticks range from -32768 to 32767, while triggers rest at 0 and go up to 32767.
inline SDL_Event axis(SDL_JoystickID which, SDL_GameControllerAxis axisId, Sint16 value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = which;
    event.caxis.axis = Uint8(axisId);
    event.caxis.value = value;
    return event;
}

// The id is the same kind as in axis(), so events of both builders can belong to one controller.
inline SDL_Event button(Uint32 type, SDL_JoystickID which, SDL_GameControllerButton buttonId) {
    SDL_Event event{};
    event.type = type;
    event.cbutton.which = which;
    event.cbutton.button = Uint8(buttonId);
    return event;
}

inline SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = Uint8(id);
    return event;
}

/// A NullPlatform installed for the test (window 960 × 640 pixels unless set) and the engine's
/// input singletons and director left clean before and after.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&platform);
        platform.setWindowSizeInPixels({960, 640});
        clean();
    }
    // Cleaning comes first, while the platform is still current. The platform is a member, so its
    // address must be withdrawn before the fixture is destroyed.
    void TearDown() override {
        clean();
        engine::Platform::setCurrent(nullptr);
    }
    // These singletons outlive each test. A delegate left registered would point into a destroyed
    // fixture, and removing them here spares derived fixtures from doing it.
    static void clean() {
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
        engine::KeypadDispatcher::getInstance()->removeAllDelegates();
        engine::Accelerometer::getInstance()->removeAllDelegates();
        engine::Accelerometer::getInstance()->reset();
    }

    // Built with the base class, so derived fixtures can already use it in their member
    // initialisers.
    mutable engine::NullPlatform platform;
};

} // namespace hosttest
