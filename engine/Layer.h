#pragma once

#include "engine/Accelerometer.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Node.h"
#include "engine/TouchDispatcher.h"

namespace engine {

/// How a layer takes touches: all fingers at once (a standard handler) or one by one (a
/// targeted handler that claims single touches).
enum class TouchMode : std::uint8_t { AllAtOnce, OneByOne };

/// A full-window node that screens build on. Its position is where its local origin sits and its
/// anchor point (default the middle) is only the pivot of scale and rotation. Its content size
/// starts as the window size in design units.
///
/// A layer can take touches, the Back / Menu keys and accelerometer readings. It registers for
/// what it has enabled at the start of its enter handling, before its children enter (so a
/// child's handlers are asked before its parent's of the same priority), and unregisters when it
/// leaves the stage.
class Layer : public Node,
              public TouchDelegate,
              public KeypadDelegate,
              public AccelerometerDelegate {
public:
    static Layer* create();
    bool init() override;

    void onEnter() override;
    void onExit() override;

    // --- Touch ---------------------------------------------------------------------------------

    /// Takes touches while on the stage; takes effect at once when the layer is on the stage.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// All at once (the default) or one by one; re-registers a registered layer.
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    /// Priority of the registration (0 by default; lower is asked first); re-registers a
    /// registered layer.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    /// One by one only: whether claimed touches are kept from the handlers after this one
    /// (true by default).
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    /// Registers with the touch dispatcher as the touch mode, priority and swallowing say.
    /// Override to register differently.
    virtual void registerWithTouchDispatcher();
    /// Unregisters from the touch dispatcher.
    virtual void unregisterWithTouchDispatcher();

    // --- Keys and tilt -------------------------------------------------------------------------

    /// Takes the Back and Menu keys while on the stage.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    /// Takes accelerometer readings while on the stage.
    virtual void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    /// Seconds between accelerometer readings (one setting for the whole device).
    void setAccelerometerInterval(double seconds);

protected:
    Layer() = default;
    ~Layer() override;

    /// True between this layer's registration and unregistration with the touch dispatcher.
    bool isTouchRegistered() const;

    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    bool m_accelerometerEnabled = false;
};

} // namespace engine
