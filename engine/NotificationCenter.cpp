/*
 * Keeps one flat list of observers in registration order and delivers each post by walking it.
 * Entries are shared pointers, so a running post can hold the ones it matched while callbacks edit
 * the list. The removed flag, set as an entry leaves the list, is how that post learns to pass it
 * over.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    // Created on first use and never deleted, so it outlives static objects that unregister at
    // exit.
    static NotificationCenter* const instance = new NotificationCenter;
    return instance;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                     Ref* object) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    // The selector is not compared: adding the same target, name and object with another selector
    // keeps the first one.
    const bool known = std::any_of(m_observers.begin(), m_observers.end(), [&](const auto& o) {
        return o->target == target && o->name == name && o->object == object;
    });
    if (known) {
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->selector = selector;
    observer->name = name;
    observer->object = object;
    m_observers.push_back(std::move(observer));
}

// The object filter is not compared, so a target registered for one name with two objects loses
// both entries.
void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target == target && o->name == name) {
            o->removed = true; // a post in progress may still hold it
            return true;
        }
        return false;
    });
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int count = 0;
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target == target) {
            o->removed = true;
            ++count;
            return true;
        }
        return false;
    });
    return count;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Careful: callbacks may add or remove observers (and post again) while we go through
    // them. Work from a snapshot of the ones that match now, and skip any removed since.
    std::vector<std::shared_ptr<Observer>> matching;
    for (const std::shared_ptr<Observer>& observer : m_observers) {
        // Objects match by pointer, so a post with nullptr reaches only the observers without a
        // filter.
        if (observer->name == name && (observer->object == nullptr || observer->object == object)) {
            matching.push_back(observer);
        }
    }
    for (const std::shared_ptr<Observer>& observer : matching) {
        if (!observer->removed) {
            (observer->target->*observer->selector)(object);
        }
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(m_observers.begin(), m_observers.end(),
                                                  [&](const auto& o) { return o->name == name; }));
}

} // namespace engine
