/*
 * Passes a Back or Menu press on in two steps: a first pass over the handlers only looks for a
 * modal one, and the key goes to the whole list only when none turns up.
 */
#include "engine/KeypadDispatcher.h"

namespace engine {

KeypadDelegate::~KeypadDelegate() = default;
void KeypadDelegate::keyBackClicked() {}
void KeypadDelegate::keyMenuClicked() {}
bool KeypadDelegate::isKeypadModal() const {
    return false;
}

KeypadDispatcher* KeypadDispatcher::getInstance() {
    static KeypadDispatcher* instance = new KeypadDispatcher;
    return instance;
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key) {
    auto deliver = [key](KeypadDelegate& delegate) {
        if (key == KeypadKey::Back) {
            delegate.keyBackClicked();
        } else {
            delegate.keyMenuClicked();
        }
    };
    KeypadDelegate* modal = nullptr;
    // The pass runs to the end and overwrites earlier matches, so with modal handlers A then B
    // registered, B is kept.
    m_delegates.forEach([&modal](KeypadDelegate& delegate) {
        if (delegate.isKeypadModal()) {
            modal = &delegate;
        }
    });
    if (modal != nullptr) {
        // Kept alive through the call: it may close itself.
        const RefPtr<Ref> keep(dynamic_cast<Ref*>(modal));
        deliver(*modal);
        return true;
    }
    return m_delegates.forEach(deliver) > 0;
}

} // namespace engine
