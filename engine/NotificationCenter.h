#pragma once

#include "engine/Callbacks.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Observers by notification name. An observer is a target and one of its members taking the
/// posted object; it may ask only for posts of one object. Observers are not retained: a target
/// removes itself before it goes away. Adding and removing observers from inside a callback is
/// safe: observers added during a post are not called by that post, and a removed observer is
/// never called after its removal.
class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    /// Calls `(target->*selector)(posted object)` on each post of `name` — only for posts of
    /// `object` when it is not nullptr. The same target, name and object are registered once.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                     Ref* object = nullptr);
    /// Removes the target's observers of one name.
    void removeObserver(Ref* target, const std::string& name);
    /// Removes every observer of the target; returns how many there were.
    int removeAllObservers(Ref* target);
    /// Calls the observers of `name`, in the order they were added.
    void postNotification(const std::string& name, Ref* object = nullptr);

    /// Number of observers of a name (for tests and diagnostics).
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        Ref* target = nullptr;
        SEL_CallFuncO selector = nullptr;
        std::string name;
        Ref* object = nullptr;
        bool removed = false;
    };

    NotificationCenter() = default;
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace engine
