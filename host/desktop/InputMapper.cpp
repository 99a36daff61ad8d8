/*
 * SDL events go in, touch and key commands for the engine come out. handleEvent records what is
 * held; for keys and controllers updateControls then works out from that record whether the
 * accelerate and brake touches should be down. press, move and lift keep m_down in step with the
 * commands they append. Tilt takes its own path: stepTilt is called with the frame time and eases
 * towards what the same record asks for. Nothing reaches the engine until apply and sendTilt are
 * called.
 */
#include "InputMapper.h"

#include "engine/InputDriver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAxisRange = 32767.0;

float clamped(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}

} // namespace

// Each size is checked by itself and an empty one is dropped, so the last usable size stays.
// toPixels divides by m_windowSize and relies on it being above zero.
void InputMapper::setWindowGeometry(engine::Size windowSize, engine::Size pixelSize) {
    if (windowSize.width > 0 && windowSize.height > 0) {
        m_windowSize = windowSize;
    }
    if (pixelSize.width > 0 && pixelSize.height > 0) {
        m_pixelSize = pixelSize;
    }
}

// With a 960 x 640 window on a 1920 x 1280 surface, a click at (480, 160) becomes (960, 320). The
// clamp keeps a drag that leaves the window on the surface's edge.
engine::Vec2 InputMapper::toPixels(float windowX, float windowY) const {
    const float x = windowX * m_pixelSize.width / m_windowSize.width;
    const float y = windowY * m_pixelSize.height / m_windowSize.height;
    return {clamped(x, 0, m_pixelSize.width), clamped(y, 0, m_pixelSize.height)};
}

engine::Vec2 InputMapper::fingerToPixels(float x, float y) const {
    return {clamped(x, 0, 1) * m_pixelSize.width, clamped(y, 0, 1) * m_pixelSize.height};
}

// On a 960 x 640 surface this is (720, 320). It is worked out when the touch is pressed; a resize
// while it is held does not move the touch.
engine::Vec2 InputMapper::acceleratePoint() const {
    return {m_pixelSize.width * 0.75f, m_pixelSize.height * 0.5f};
}

engine::Vec2 InputMapper::brakePoint() const {
    return {m_pixelSize.width * 0.25f, m_pixelSize.height * 0.5f};
}

// An id is free again as soon as lift has taken it out of m_down: with 16 and 18 down, the next
// finger gets 17.
int InputMapper::freeFingerId() const {
    int id = kFirstFingerTouchId;
    while (m_down.count(id) != 0) {
        ++id;
    }
    return id;
}

void InputMapper::press(int touchId, engine::Vec2 pixel, std::vector<InputCommand>& out) {
    m_down[touchId] = pixel;
    out.push_back({InputCommand::Kind::TouchBegan, touchId, pixel});
}

// Hovering with no button down ends here, since the id is not in m_down. So does a movement that
// maps to the same location.
void InputMapper::move(int touchId, engine::Vec2 pixel, std::vector<InputCommand>& out) {
    auto found = m_down.find(touchId);
    if (found == m_down.end() || found->second == pixel) {
        return;
    }
    found->second = pixel;
    out.push_back({InputCommand::Kind::TouchMoved, touchId, pixel});
}

// The location comes by value: updateControls passes the very entry of m_down that the erase below
// destroys.
void InputMapper::lift(int touchId, engine::Vec2 pixel, bool cancelled,
                       std::vector<InputCommand>& out) {
    if (m_down.erase(touchId) == 0) {
        return; // a release of something we never saw go down (it went down in a dialog)
    }
    out.push_back({cancelled ? InputCommand::Kind::TouchCancelled : InputCommand::Kind::TouchEnded,
                   touchId, pixel});
}

bool InputMapper::anyKeyHeld(std::initializer_list<SDL_Scancode> keys) const {
    return std::any_of(keys.begin(), keys.end(),
                       [this](SDL_Scancode key) { return m_heldKeys.count(key) != 0; });
}

// Sends only the difference between what is wanted and what m_down says is pressed, so a call
// after an event that changed nothing adds no command. Several sources can hold one control: with
// W and the right trigger both down, letting go of W keeps the touch.
void InputMapper::updateControls(std::vector<InputCommand>& out) {
    bool accelerate = anyKeyHeld({SDL_SCANCODE_UP, SDL_SCANCODE_W});
    bool brake = anyKeyHeld({SDL_SCANCODE_DOWN, SDL_SCANCODE_S});
    for (const auto& [id, controller] : m_controllers) {
        accelerate = accelerate || controller.rightTrigger || controller.dpadUp;
        brake = brake || controller.leftTrigger || controller.dpadDown;
    }
    // Lift before pressing, so that switching from one to the other never leaves the game with
    // an extra finger for a frame.
    if (!accelerate && isAccelerating()) {
        // isAccelerating has just shown that the entry exists, so the lookup does not create one.
        lift(kAccelerateTouchId, m_down[kAccelerateTouchId], false, out);
    }
    if (!brake && isBraking()) {
        lift(kBrakeTouchId, m_down[kBrakeTouchId], false, out);
    }
    if (accelerate && !isAccelerating()) {
        press(kAccelerateTouchId, acceleratePoint(), out);
    }
    if (brake && !isBraking()) {
        press(kBrakeTouchId, brakePoint(), out);
    }
}

// Opposite keys cancel out, and of several sticks the one pushed furthest counts. Keys and stick
// add up before the clamp: the right key with the stick at -0.5 gives 0.5 * 0.3 = 0.15 g; with the
// stick at 0.8 it would be 0.54, cut to 0.3.
double InputMapper::tiltTarget() const {
    bool left = anyKeyHeld({SDL_SCANCODE_LEFT, SDL_SCANCODE_A});
    bool right = anyKeyHeld({SDL_SCANCODE_RIGHT, SDL_SCANCODE_D});
    double stick = 0;
    for (const auto& [id, controller] : m_controllers) {
        left = left || controller.dpadLeft;
        right = right || controller.dpadRight;
        if (std::abs(controller.stickX) > std::abs(stick)) {
            stick = controller.stickX;
        }
    }
    const double keys = (right ? 1.0 : 0.0) - (left ? 1.0 : 0.0);
    return std::clamp((keys + stick) * kKeyTilt, -kKeyTilt, kKeyTilt);
}

void InputMapper::handleEvent(const SDL_Event& event, std::vector<InputCommand>& out) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touch screens also report their fingers as a mouse; those come as fingers below.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
            m_down.count(kMouseTouchId) == 0) {
            press(kMouseTouchId, toPixels(float(event.button.x), float(event.button.y)), out);
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            move(kMouseTouchId, toPixels(float(event.motion.x), float(event.motion.y)), out);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            lift(kMouseTouchId, toPixels(float(event.button.x), float(event.button.y)), false, out);
        }
        break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            break; // the mouse reported as a finger: it already came as the mouse
        }
        const std::pair<SDL_TouchID, SDL_FingerID> key{event.tfinger.touchId,
                                                       event.tfinger.fingerId};
        const engine::Vec2 pixel = fingerToPixels(event.tfinger.x, event.tfinger.y);
        auto found = m_fingers.find(key);
        if (event.type == SDL_FINGERDOWN) {
            // A finger that goes down again without having been lifted keeps its id; the engine
            // replaces the old touch.
            const int id = found != m_fingers.end() ? found->second : freeFingerId();
            m_fingers[key] = id;
            press(id, pixel, out);
        } else if (found != m_fingers.end()) {
            if (event.type == SDL_FINGERMOTION) {
                move(found->second, pixel, out);
            } else {
                // lift comes first because it reads the id through the iterator, which erase
                // invalidates.
                lift(found->second, pixel, false, out);
                m_fingers.erase(found);
            }
        }
        break;
    }

    case SDL_KEYDOWN:
        // Auto-repeat would otherwise send Back again and again while Escape is held down.
        if (event.key.repeat != 0) {
            break;
        }
        m_heldKeys.insert(event.key.keysym.scancode);
        switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_BACKSPACE:
        case SDL_SCANCODE_AC_BACK:
            out.push_back({InputCommand::Kind::Key, 0, {}, engine::KeypadKey::Back});
            break;
        case SDL_SCANCODE_MENU:
        case SDL_SCANCODE_APPLICATION:
            out.push_back({InputCommand::Kind::Key, 0, {}, engine::KeypadKey::Menu});
            break;
        default:
            break;
        }
        updateControls(out);
        break;
    case SDL_KEYUP:
        m_heldKeys.erase(event.key.keysym.scancode);
        updateControls(out);
        break;

    case SDL_CONTROLLERAXISMOTION: {
        Controller& controller = m_controllers[event.caxis.which];
        const int value = event.caxis.value;
        switch (event.caxis.axis) {
        // From rest, 9000 does not press and 12500 does; easing back to 9000 then keeps it
        // pressed, and 8000 releases it.
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            // Two thresholds, so a trigger resting near one does not flutter.
            controller.rightTrigger =
                controller.rightTrigger ? value > kTriggerRelease : value > kTriggerPress;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            controller.leftTrigger =
                controller.leftTrigger ? value > kTriggerRelease : value > kTriggerPress;
            break;
        // Travel counts from the edge of the dead zone, so the tilt starts at 0 there instead of
        // jumping: 8000 gives 0, 20384 about 0.5. SDL's lowest value, -32768, comes to just over
        // 1, which min cuts before copysign puts the sign back.
        case SDL_CONTROLLER_AXIS_LEFTX: {
            const double travel = std::max(std::abs(double(value)) - kStickDeadZone, 0.0) /
                                  (kAxisRange - kStickDeadZone);
            controller.stickX = std::copysign(std::min(travel, 1.0), double(value));
            break;
        }
        default:
            break;
        }
        updateControls(out);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        Controller& controller = m_controllers[event.cbutton.which];
        switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            controller.dpadUp = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            controller.dpadDown = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            controller.dpadLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            controller.dpadRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            if (down) {
                out.push_back({InputCommand::Kind::Key, 0, {}, engine::KeypadKey::Back});
            }
            break;
        default:
            break;
        }
        updateControls(out);
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // A controller may be unplugged with its trigger held. Dropping its state lets
        // updateControls lift the touch, unless a key or another controller still holds it.
        m_controllers.erase(event.cdevice.which);
        updateControls(out);
        break;

    default:
        break;
    }
}

void InputMapper::releaseAll(std::vector<InputCommand>& out) {
    // A copy, because lift erases from m_down while the loop runs.
    const std::map<int, engine::Vec2> down = m_down;
    for (const auto& [id, pixel] : down) {
        lift(id, pixel, true, out);
    }
    m_fingers.clear();
    m_heldKeys.clear();
    m_controllers.clear();
    // m_sentTilt keeps its old value, so with nothing held the next stepTilt sees the difference
    // and reports the 0.
    m_tilt = 0;
}

// A step covers the share 1 - exp(-seconds / 0.08) of the distance left, so two short frames move
// the tilt as far as one long one. At 1/60 s the share is about 0.188: towards 0.3 the tilt goes
// 0, 0.056, 0.102 and so on.
std::optional<double> InputMapper::stepTilt(double seconds) {
    const double target = tiltTarget();
    if (m_tilt == target) {
        // Resting on the keys' tilt: the easing would add nothing and the snap would keep it.
        m_tilt = target;
    } else {
        // A zero, negative or non-finite frame time skips the easing, so it cannot push the tilt
        // away from its target or turn it into NaN.
        if (seconds > 0 && std::isfinite(seconds)) {
            if (seconds != m_shareSeconds) {
                m_shareSeconds = seconds;
                m_share = 1.0 - std::exp(-seconds / kTiltTimeConstant);
            }
            m_tilt += (target - m_tilt) * m_share;
        }
        // Easing alone gets closer without quite arriving; the snap brings the tilt to rest, after
        // which no more readings go out.
        if (std::abs(target - m_tilt) < kTiltSnap) {
            m_tilt = target;
        }
    }
    if (m_tilt == m_sentTilt) {
        return std::nullopt;
    }
    // The value counts as sent from here on, so the caller has to deliver it: the next call does
    // not repeat it.
    m_sentTilt = m_tilt;
    return m_tilt;
}

void InputMapper::apply(const std::vector<InputCommand>& commands, engine::InputDriver& driver) {
    for (const InputCommand& command : commands) {
        switch (command.kind) {
        case InputCommand::Kind::TouchBegan:
            driver.touchBeganInPixels(command.touchId, command.pixelLocation);
            break;
        case InputCommand::Kind::TouchMoved:
            driver.touchMovedInPixels(command.touchId, command.pixelLocation);
            break;
        case InputCommand::Kind::TouchEnded:
            driver.touchEndedInPixels(command.touchId, command.pixelLocation);
            break;
        case InputCommand::Kind::TouchCancelled:
            driver.touchCancelledInPixels(command.touchId, command.pixelLocation);
            break;
        case InputCommand::Kind::Key:
            driver.keyPressed(command.key);
            break;
        }
    }
}

void InputMapper::sendTilt(double x, engine::InputDriver& driver) {
    // For x = 0.3, z is -sqrt(0.91), about -0.954. The max avoids the root of a negative number
    // when x is beyond 1 g; z is then 0.
    driver.tilt(x, 0, -std::sqrt(std::max(0.0, 1.0 - x * x)));
}
