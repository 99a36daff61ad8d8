#include "engine/KeypadDispatcher.h"

#include "engine/Ref.h"

#include <algorithm>

namespace engine {

KeypadDelegate::~KeypadDelegate() = default;
void KeypadDelegate::keyBackClicked() {}
void KeypadDelegate::keyMenuClicked() {}

struct KeypadDispatcher::Handler {
    KeypadDelegate* delegate = nullptr;
    RefPtr<Ref> owner;
    bool removed = false;
};

KeypadDispatcher* KeypadDispatcher::getInstance() {
    static KeypadDispatcher* instance = new KeypadDispatcher;
    return instance;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (delegate == nullptr || isRegistered(delegate)) {
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    handler->owner = dynamic_cast<Ref*>(delegate);
    m_handlers.push_back(std::move(handler));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [delegate](const auto& h) { return h->delegate == delegate; });
    if (it != m_handlers.end()) {
        const std::shared_ptr<Handler> handler = *it;
        handler->removed = true;
        m_handlers.erase(it);
    }
}

void KeypadDispatcher::removeAllDelegates() {
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers) {
        handler->removed = true;
    }
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [delegate](const auto& h) { return h->delegate == delegate; });
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key) {
    bool delivered = false;
    // A Back key often closes the screen that handles it: work on a snapshot.
    const auto handlers = m_handlers;
    for (const auto& handler : handlers) {
        if (handler->removed) {
            continue;
        }
        delivered = true;
        if (key == KeypadKey::Back) {
            handler->delegate->keyBackClicked();
        } else {
            handler->delegate->keyMenuClicked();
        }
    }
    return delivered;
}

} // namespace engine
