/*
 * Routes each batch of touches through two lists of handlers kept sorted by priority. The targeted
 * pass goes touch by touch, records claims and strips swallowed touches from the batch; the
 * standard pass then hands over what is left in one call per handler. Callbacks may change the
 * registrations, so dispatch walks copies of the lists that share the Handler objects, and the
 * removed flag set by detach or removeAllDelegates reaches a delivery already under way.
 */
#include "engine/TouchDispatcher.h"

#include "engine/Platform.h"

#include <algorithm>

namespace engine {

TouchDelegate::~TouchDelegate() = default;
bool TouchDelegate::onTouchBegan(Touch*, Event*) {
    return false;
}
void TouchDelegate::onTouchMoved(Touch*, Event*) {}
void TouchDelegate::onTouchEnded(Touch*, Event*) {}
void TouchDelegate::onTouchCancelled(Touch*, Event*) {}
void TouchDelegate::onTouchesBegan(const Touches&, Event*) {}
void TouchDelegate::onTouchesMoved(const Touches&, Event*) {}
void TouchDelegate::onTouchesEnded(const Touches&, Event*) {}
void TouchDelegate::onTouchesCancelled(const Touches&, Event*) {}

// One registration. It is held through shared_ptr by its list and by the snapshots of running
// deliveries, so it outlives its removal until those deliveries finish.
struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    // Keeps reference-counted handlers alive while registered and while a delivery calls them.
    RefPtr<Ref> owner;
    int priority = 0;
    bool targeted = false;
    bool swallows = false;
    bool removed = false;
    // Touches this handler accepted in onTouchBegan, retained until they end, are cancelled or the
    // handler is removed. Standard handlers leave it empty.
    std::vector<RefPtr<Touch>> claimed;

    // Matches by object address, not by touch id, so later phases must arrive with the same Touch
    // object that began.
    bool claims(const Touch* touch) const {
        return std::any_of(claimed.begin(), claimed.end(),
                           [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
    }
    void unclaim(const Touch* touch) {
        claimed.erase(std::remove_if(claimed.begin(), claimed.end(),
                                     [touch](const RefPtr<Touch>& t) { return t.get() == touch; }),
                      claimed.end());
    }
};

TouchDispatcher* TouchDispatcher::getInstance() {
    // Created on first use and not deleted, so it is still there while other static objects are
    // destroyed at exit.
    static TouchDispatcher* instance = new TouchDispatcher;
    return instance;
}

// Expects the list to be in ascending priority and keeps it that way. Inserting priority 0 into
// -1, 0, 5 places it at index 1, ahead of the existing 0.
void TouchDispatcher::insert(std::vector<std::shared_ptr<Handler>>& handlers,
                             std::shared_ptr<Handler> handler) {
    // Before every handler of the same priority: the newest of a priority is asked first.
    auto position = std::lower_bound(
        handlers.begin(), handlers.end(), handler->priority,
        [](const std::shared_ptr<Handler>& h, int priority) { return h->priority < priority; });
    handlers.insert(position, std::move(handler));
}

std::shared_ptr<TouchDispatcher::Handler>
TouchDispatcher::find(const TouchDelegate* delegate) const {
    // Both add methods check here first, so a delegate sits in at most one of the lists.
    for (const auto* list : {&m_targeted, &m_standard}) {
        for (const auto& handler : *list) {
            if (handler->delegate == delegate) {
                return handler;
            }
        }
    }
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    if (delegate == nullptr) {
        return;
    }
    if (find(delegate)) {
        log("TouchDispatcher: handler is registered already; the registration is kept");
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    // A delegate that is not a Ref leaves the owner empty; nothing keeps it alive, so it must be
    // unregistered before it is destroyed.
    handler->owner = dynamic_cast<Ref*>(delegate);
    handler->priority = priority;
    handler->targeted = true;
    handler->swallows = swallowsTouches;
    insert(m_targeted, std::move(handler));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (delegate == nullptr) {
        return;
    }
    if (find(delegate)) {
        log("TouchDispatcher: handler is registered already; the registration is kept");
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    handler->owner = dynamic_cast<Ref*>(delegate);
    handler->priority = priority;
    // The targeted flag keeps its false default, which is how detach and setPriority later pick
    // the right list.
    insert(m_standard, std::move(handler));
}

// Pass a pointer held outside the list, as removeDelegate does: the erase moves or destroys list
// elements, and a reference to one of them would no longer name this handler when the flag is set.
void TouchDispatcher::detach(const std::shared_ptr<Handler>& handler) {
    auto& list = handler->targeted ? m_targeted : m_standard;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    handler->removed = true;
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (auto handler = find(delegate)) {
        // The handler may be the one being called right now: keep it alive until we return.
        const RefPtr<Ref> keep = handler->owner;
        detach(handler);
        // Open claims are dropped silently; the delegate gets no onTouchCancelled for them.
        handler->claimed.clear();
    }
}

void TouchDispatcher::removeAllDelegates() {
    // Releasing a handler may run its destructor, which may unregister others: work on copies.
    auto targeted = std::move(m_targeted);
    auto standard = std::move(m_standard);
    // A moved-from vector has unspecified contents, so both are emptied explicitly.
    m_targeted.clear();
    m_standard.clear();
    for (auto* list : {&targeted, &standard}) {
        for (auto& handler : *list) {
            // A delivery in progress may still hold these handlers in its snapshot, and the flag
            // makes it skip them.
            handler->removed = true;
            handler->claimed.clear();
        }
    }
}

// Moves the existing Handler instead of registering anew, so its claimed touches survive the
// change. A delivery already running keeps the old order for the lists it has copied.
void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    auto handler = find(delegate);
    if (!handler) {
        return;
    }
    auto& list = handler->targeted ? m_targeted : m_standard;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    handler->priority = priority;
    insert(list, handler);
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return find(delegate) != nullptr;
}

int TouchDispatcher::getPriority(const TouchDelegate* delegate) const {
    auto handler = find(delegate);
    // Zero is also an ordinary priority, so use isRegistered to tell an unknown delegate apart.
    return handler ? handler->priority : 0;
}

void TouchDispatcher::touchesBegan(const Touches& touches) {
    dispatch(touches, TouchPhase::Began);
}

void TouchDispatcher::touchesMoved(const Touches& touches) {
    dispatch(touches, TouchPhase::Moved);
}

void TouchDispatcher::touchesEnded(const Touches& touches) {
    dispatch(touches, TouchPhase::Ended);
}

void TouchDispatcher::touchesCancelled(const Touches& touches) {
    dispatch(touches, TouchPhase::Cancelled);
}

void TouchDispatcher::dispatch(const Touches& touches, TouchPhase phase) {
    // Deliveries dropped here are not queued or replayed later.
    if (!m_dispatchEvents || touches.empty()) {
        return;
    }
    Event event(phase);
    // Handlers may drop their references to the touches while we deliver them.
    const std::vector<RefPtr<Touch>> keepTouches(touches.begin(), touches.end());
    // The batch for the standard handlers; the targeted pass removes swallowed touches from it.
    // The caller's vector is left untouched.
    Touches remaining = touches;

    // Snapshots: handlers added during this delivery wait for the next one; removed ones are
    // marked and skipped.
    const auto targeted = m_targeted;
    // Each finger walks the handler list on its own, so one handler can swallow the first finger
    // while the second still reaches those after it.
    for (Touch* touch : touches) {
        if (touch == nullptr) {
            continue;
        }
        for (const auto& handler : targeted) {
            if (handler->removed) {
                continue;
            }
            bool claimed = false;
            TouchDelegate* delegate = handler->delegate;
            if (phase == TouchPhase::Began) {
                claimed = delegate->onTouchBegan(touch, &event);
                // The callback may have unregistered its own delegate, which already cleared the
                // claims; adding one now would retain the touch for a handler that is not called
                // again.
                if (claimed && !handler->removed) {
                    handler->claimed.emplace_back(touch);
                }
            } else if (handler->claims(touch)) {
                // Set for later phases too, so a swallowing handler keeps the moves and the end of
                // its touch from the handlers behind it, not just the start.
                claimed = true;
                switch (phase) {
                case TouchPhase::Moved:
                    delegate->onTouchMoved(touch, &event);
                    break;
                case TouchPhase::Ended:
                    // The claim goes before the callback, so it is already released whatever the
                    // callback does; keepTouches still holds the touch itself.
                    handler->unclaim(touch);
                    delegate->onTouchEnded(touch, &event);
                    break;
                case TouchPhase::Cancelled:
                    handler->unclaim(touch);
                    delegate->onTouchCancelled(touch, &event);
                    break;
                // Cannot be reached, since the branch above takes this phase; it is listed so that
                // the switch names every phase.
                case TouchPhase::Began:
                    break;
                }
            }
            if (claimed && handler->swallows) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch),
                                remaining.end());
                // Ends the walk for this touch only. With touches A and B and A swallowed, B is
                // still offered to the targeted handlers and the standard ones receive just B.
                break;
            }
        }
    }

    // Standard handlers are not called with an empty batch when every touch was swallowed.
    if (remaining.empty()) {
        return;
    }
    const auto standard = m_standard;
    // Claims play no part here: each handler gets the whole remaining batch, and none can withhold
    // it from the next.
    for (const auto& handler : standard) {
        if (handler->removed) {
            continue;
        }
        TouchDelegate* delegate = handler->delegate;
        switch (phase) {
        case TouchPhase::Began:
            delegate->onTouchesBegan(remaining, &event);
            break;
        case TouchPhase::Moved:
            delegate->onTouchesMoved(remaining, &event);
            break;
        case TouchPhase::Ended:
            delegate->onTouchesEnded(remaining, &event);
            break;
        case TouchPhase::Cancelled:
            delegate->onTouchesCancelled(remaining, &event);
            break;
        }
    }
}

} // namespace engine
