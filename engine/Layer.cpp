/*
 * Connects a full-window node to the touch, keypad and accelerometer dispatchers. The enabled
 * flags say what the layer wants, and m_running says whether that has to be put into effect now.
 * Off the stage a setter only stores its value, and onEnter registers from the flags later; on the
 * stage it also updates the dispatcher, so onExit can rely on the same flags to undo each
 * registration. Touch goes through two virtual methods, which lets a subclass change how it
 * registers.
 */
#include "engine/Layer.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return autoreleased(layer);
}

Layer::~Layer() = default;

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    placeAsFullWindow();
    return true;
}

void Layer::onEnter() {
    // Our handlers first, then the children's: children are asked before us among equals.
    if (m_touchEnabled) {
        registerWithTouchDispatcher();
    }
    if (m_keypadEnabled) {
        KeypadDispatcher::getInstance()->addDelegate(this);
    }
    if (m_accelerometerEnabled) {
        Accelerometer::getInstance()->addDelegate(this);
    }
    Node::onEnter();
}

// Removes only what the flags say was added, and does so before the base class handles the exit.
void Layer::onExit() {
    if (m_touchEnabled) {
        unregisterWithTouchDispatcher();
    }
    if (m_keypadEnabled) {
        KeypadDispatcher::getInstance()->removeDelegate(this);
    }
    if (m_accelerometerEnabled) {
        Accelerometer::getInstance()->removeDelegate(this);
    }
    Node::onExit();
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* dispatcher = TouchDispatcher::getInstance();
    // The standard registration has no swallow argument, so m_swallowsTouches matters only in the
    // targeted branch.
    if (m_touchMode == TouchMode::AllAtOnce) {
        dispatcher->addStandardDelegate(this, m_touchPriority);
    } else {
        dispatcher->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    }
}

void Layer::unregisterWithTouchDispatcher() {
    TouchDispatcher::getInstance()->removeDelegate(this);
}

// Asks the dispatcher itself and not the flags, as an enabled layer that is off the stage is not
// registered.
bool Layer::isTouchRegistered() const {
    return TouchDispatcher::getInstance()->isRegistered(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (m_running) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else {
            unregisterWithTouchDispatcher();
        }
    }
}

// Mode and priority are handed over at registration, so a layer already on the stage has to be
// removed and added again for a new value to count. The field is set first because registration
// reads it.
void Layer::setTouchMode(TouchMode mode) {
    if (mode == m_touchMode) {
        return;
    }
    m_touchMode = mode;
    if (m_touchEnabled && m_running) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == m_touchPriority) {
        return;
    }
    m_touchPriority = priority;
    if (m_touchEnabled && m_running) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == m_swallowsTouches) {
        return;
    }
    m_swallowsTouches = swallows;
    // Needs the mode check as well: for an all-at-once layer the new value is merely stored and is
    // used if the mode later changes to one by one.
    if (m_touchEnabled && m_running && m_touchMode == TouchMode::OneByOne) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

// Switching the keys off and on while on the stage registers the layer anew, behind the handlers
// already there. For a modal layer this matters, since the latest modal handler wins.
void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == m_keypadEnabled) {
        return;
    }
    m_keypadEnabled = enabled;
    if (m_running) {
        if (enabled) {
            KeypadDispatcher::getInstance()->addDelegate(this);
        } else {
            KeypadDispatcher::getInstance()->removeDelegate(this);
        }
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == m_accelerometerEnabled) {
        return;
    }
    m_accelerometerEnabled = enabled;
    if (m_running) {
        if (enabled) {
            Accelerometer::getInstance()->addDelegate(this);
        } else {
            Accelerometer::getInstance()->removeDelegate(this);
        }
    }
}

void Layer::setAccelerometerInterval(double seconds) {
    Accelerometer::getInstance()->setInterval(seconds);
}

} // namespace engine
