#pragma once

#include "engine/Geometry.h"
#include "engine/KeypadDispatcher.h"

#include <SDL_events.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace engine {
class InputDriver;
}

/// One input for the game, located in the drawing surface's pixels (origin top-left).
struct InputCommand {
    enum class Kind : std::uint8_t { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, Key };

    Kind kind = Kind::TouchBegan;
    int touchId = 0;
    engine::Vec2 pixelLocation;
    engine::KeypadKey key = engine::KeypadKey::Back;

    bool operator==(const InputCommand&) const = default;
};

/// Turns the window's SDL events into the game's own controls, which are a phone's: fingers on
/// the screen (the right half accelerates, the left half brakes), the tilt of the device and the
/// Back key.
///
/// - The left mouse button and every touch-screen finger are touches, each with its own id.
/// - Up/W holds a touch in the middle of the right half, Down/S one in the middle of the left
///   half, for as long as the key is down; Left/A and Right/D tilt: the accelerometer's x eases
///   to −0.3 g or +0.3 g and back to 0 when released.
/// - Escape, Backspace and the Back key of the keyboard are the Back key; the Menu key is Menu.
/// - A game controller does the same: right trigger or d-pad up accelerates, left trigger or
///   d-pad down brakes, the left stick (or d-pad left/right) tilts, B or Back is the Back key.
///
/// Keys are read by position (scancodes), so W/A/S/D sit under the same fingers on every layout.
/// The mapper keeps only what is held; it does not need SDL to be running.
class InputMapper {
public:
    /// Touch id of the mouse.
    static constexpr int kMouseTouchId = 1;
    /// Touch ids of the held accelerate and brake controls (keys, triggers).
    static constexpr int kAccelerateTouchId = 2;
    static constexpr int kBrakeTouchId = 3;
    /// Touch-screen fingers get ids from here up (the smallest free one).
    static constexpr int kFirstFingerTouchId = 16;
    /// Tilt of a tilt key held down, g.
    static constexpr double kKeyTilt = 0.3;
    /// Time constant of the tilt's easing towards its target, s.
    static constexpr double kTiltTimeConstant = 0.08;
    /// Below this distance from its target the tilt snaps onto it, g.
    static constexpr double kTiltSnap = 0.002;
    /// Trigger travel (of 32767) that presses a trigger and that releases it again.
    static constexpr int kTriggerPress = 12000;
    static constexpr int kTriggerRelease = 8000;
    /// Stick travel (of 32767) that counts as the stick at rest.
    static constexpr int kStickDeadZone = 8000;

    /// The window's size in screen coordinates and its drawing surface's in pixels (they differ
    /// on high-DPI screens). Set at start and after every resize.
    void setWindowGeometry(engine::Size windowSize, engine::Size pixelSize);
    /// A point in window coordinates in surface pixels.
    engine::Vec2 toPixels(float windowX, float windowY) const;
    /// A finger position (fractions of the window, as SDL gives them) in surface pixels.
    engine::Vec2 fingerToPixels(float x, float y) const;

    /// Maps one event; what the game gets is appended to `out`.
    void handleEvent(const SDL_Event& event, std::vector<InputCommand>& out);
    /// Lets go of everything held (the window lost focus): held touches are cancelled, keys and
    /// buttons forgotten, the tilt goes back to 0 at once.
    void releaseAll(std::vector<InputCommand>& out);
    /// Advances the tilt's easing by `seconds`; returns the accelerometer x to send when it
    /// changed.
    std::optional<double> stepTilt(double seconds);

    /// Accelerometer x now, g.
    double tilt() const { return m_tilt; }
    /// Accelerometer x the tilt eases to, g.
    double tiltTarget() const;
    /// Touches down now (mouse, fingers, held controls).
    std::size_t touchCount() const { return m_down.size(); }
    bool isAccelerating() const { return m_down.count(kAccelerateTouchId) != 0; }
    bool isBraking() const { return m_down.count(kBrakeTouchId) != 0; }

    /// Hands commands to the engine's input queue.
    static void apply(const std::vector<InputCommand>& commands, engine::InputDriver& driver);
    /// Sends a tilt as an accelerometer reading: x, no y, the rest of 1 g on z (a device lying
    /// face up and turned about its long side).
    static void sendTilt(double x, engine::InputDriver& driver);

private:
    struct Controller {
        bool rightTrigger = false;
        bool leftTrigger = false;
        bool dpadUp = false;
        bool dpadDown = false;
        bool dpadLeft = false;
        bool dpadRight = false;
        double stickX = 0; ///< −1…1 past the dead zone
    };

    void press(int touchId, engine::Vec2 pixel, std::vector<InputCommand>& out);
    void move(int touchId, engine::Vec2 pixel, std::vector<InputCommand>& out);
    void lift(int touchId, engine::Vec2 pixel, bool cancelled, std::vector<InputCommand>& out);
    /// Presses or lifts the accelerate and brake touches to match what is held.
    void updateControls(std::vector<InputCommand>& out);
    bool anyKeyHeld(std::initializer_list<SDL_Scancode> keys) const;
    engine::Vec2 acceleratePoint() const;
    engine::Vec2 brakePoint() const;
    int freeFingerId() const;

    engine::Size m_windowSize{960, 640};
    engine::Size m_pixelSize{960, 640};
    std::map<int, engine::Vec2> m_down; ///< touch id → last location in pixels
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> m_fingers;
    std::set<int> m_heldKeys; ///< scancodes
    std::map<SDL_JoystickID, Controller> m_controllers;
    double m_tilt = 0;
    double m_sentTilt = 0;
    /// The frame time the easing share was last worked out for (0: none yet), s.
    double m_shareSeconds = 0;
    /// 1 − exp(−m_shareSeconds / kTiltTimeConstant), kept while frames last the same.
    double m_share = 0;
};
