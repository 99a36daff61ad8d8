#include "engine/KeypadDispatcher.h"

namespace engine {

KeypadDelegate::~KeypadDelegate() = default;
void KeypadDelegate::keyBackClicked() {}
void KeypadDelegate::keyMenuClicked() {}

KeypadDispatcher* KeypadDispatcher::getInstance() {
    static KeypadDispatcher* instance = new KeypadDispatcher;
    return instance;
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key) {
    const std::size_t called = m_delegates.forEach([key](KeypadDelegate& delegate) {
        if (key == KeypadKey::Back) {
            delegate.keyBackClicked();
        } else {
            delegate.keyMenuClicked();
        }
    });
    return called > 0;
}

} // namespace engine
