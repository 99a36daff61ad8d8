#pragma once

#include "engine/Touch.h"

#include <memory>
#include <vector>

namespace engine {

/// Something that receives touches. A targeted handler gets one touch at a time: it claims a
/// touch by returning true from onTouchBegan and then gets that touch's moves, end or
/// cancellation (and no other touch's). A standard handler gets every touch that no swallowing
/// targeted handler took, as batches of several fingers. Every operation does nothing by default.
class TouchDelegate {
public:
    virtual ~TouchDelegate();

    /// Targeted: a finger went down; true claims it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    /// Targeted: a claimed finger moved.
    virtual void onTouchMoved(Touch* touch, Event* event);
    /// Targeted: a claimed finger was lifted.
    virtual void onTouchEnded(Touch* touch, Event* event);
    /// Targeted: a claimed finger was taken away by the system.
    virtual void onTouchCancelled(Touch* touch, Event* event);

    /// Standard: fingers went down, moved, were lifted or were cancelled.
    virtual void onTouchesBegan(const Touches& touches, Event* event);
    virtual void onTouchesMoved(const Touches& touches, Event* event);
    virtual void onTouchesEnded(const Touches& touches, Event* event);
    virtual void onTouchesCancelled(const Touches& touches, Event* event);
};

/// Hands every touch to the registered handlers. Targeted handlers are asked before standard
/// ones; within each kind, lower priority values are asked first and, among equal priorities,
/// the most recently registered first. A targeted handler that swallows takes the touches it
/// claims away from every handler after it.
///
/// Handlers may be added or removed while touches are being dispatched: a removed handler is not
/// called again (not even later in the same delivery), one added during a delivery first sees
/// the next one. A handler that is a reference-counted object is retained while registered.
class TouchDispatcher {
public:
    /// The dispatcher of the main thread.
    static TouchDispatcher* getInstance();

    /// Registers a targeted handler. A handler registered already (of either kind) is not
    /// registered twice.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    /// Registers a standard (multi-touch) handler.
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    /// Unregisters a handler; unknown handlers are ignored.
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    /// Moves a handler to another priority; it then counts as the most recently registered of
    /// that priority.
    void setPriority(int priority, TouchDelegate* delegate);

    /// True when the handler is registered.
    bool isRegistered(const TouchDelegate* delegate) const;
    /// Priority of a registered handler (0 for unknown ones).
    int getPriority(const TouchDelegate* delegate) const;
    /// Number of registered handlers of each kind.
    std::size_t targetedCount() const { return m_targeted.size(); }
    std::size_t standardCount() const { return m_standard.size(); }

    /// While off, deliveries are dropped (the window is in the background).
    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    /// Delivers one phase of several touches (the input driver calls this at the frame start).
    void touchesBegan(const Touches& touches);
    void touchesMoved(const Touches& touches);
    void touchesEnded(const Touches& touches);
    void touchesCancelled(const Touches& touches);
    void dispatch(const Touches& touches, TouchPhase phase);

private:
    struct Handler;

    TouchDispatcher() = default;
    void insert(std::vector<std::shared_ptr<Handler>>& handlers, std::shared_ptr<Handler> handler);
    std::shared_ptr<Handler> find(const TouchDelegate* delegate) const;
    /// Takes a handler out of its list and marks it so running deliveries skip it.
    void detach(const std::shared_ptr<Handler>& handler);

    std::vector<std::shared_ptr<Handler>> m_targeted; // in asking order
    std::vector<std::shared_ptr<Handler>> m_standard; // in asking order
    bool m_dispatchEvents = true;
};

} // namespace engine
