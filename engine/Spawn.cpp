/*
 * Runs retained actions side by side under one interval that lasts as long as the longest. The
 * children start together; each update turns the overall progress into seconds, rescales that to
 * each child's own duration and finishes the children whose time is up. A flag for each child
 * keeps a finished one from being updated or stopped again until the spawn restarts.
 */
#include "engine/Spawn.h"

#include "engine/ActionHelpers.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Spawn;
    return finishCreate(action, action->initWithActions(actions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        action->retain();
        m_actions.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    // Sized after null entries are dropped, so flag i belongs to m_actions[i].
    m_finished.assign(m_actions.size(), false);
    ActionInterval::initWithDuration(longest);
    return true;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : m_actions) {
        action->release();
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : m_actions) {
        copies.push_back(action->clone());
    }
    return copyTag(create(copies), *this);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    // The list order is kept because the children start together. One child without a reverse
    // leaves the whole spawn without one.
    for (FiniteTimeAction* action : m_actions) {
        FiniteTimeAction* r = action->reverse();
        if (r == nullptr) {
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* action : m_actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) {
            // Marked before the call, so a nested stop() cannot stop the same child twice.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float time = t * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // A child's update may have stopped the spawn; the children after it are then left alone.
        if (m_target == nullptr) {
            return;
        }
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction* action = m_actions[i];
        const float duration = action->getDuration();
        // With durations 1 and 4 at t = 0.5, time is 2: the first child finishes and the second
        // gets 0.5. The zero test also guards the division below, and t >= 1 ends the longest
        // child despite rounding.
        const bool over = duration <= 0 || time >= duration || t >= 1;
        if (over) {
            m_finished[i] = true;
            action->update(1);
            if (m_target != nullptr) {
                action->stop();
            }
        } else {
            action->update(clamp01(time / duration));
        }
    }
}

} // namespace engine
