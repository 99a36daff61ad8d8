/*
 * Plays retained actions back to back under one interval whose duration is the sum of theirs.
 * Initialising records the second at which each action begins; starting only rewinds a cursor, and
 * updates move it forward, starting, finishing and stopping children as the elapsed time passes
 * their ends. The cursor and its started flag are the state that update and stop share, so
 * stopping reaches just the child that is running.
 */
#include "engine/Sequence.h"

#include "engine/ActionHelpers.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Sequence;
    return finishCreate(action, action->initWithActions(actions));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        action->retain();
        m_actions.push_back(action);
        // Durations of 1, 0 and 2 seconds give starts of 0, 1 and 1 and a total of 3.
        m_starts.push_back(total);
        total += action->getDuration();
    }
    ActionInterval::initWithDuration(total);
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : m_actions) {
        action->release();
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : m_actions) {
        copies.push_back(action->clone());
    }
    return copyTag(create(copies), *this);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* action = (*it)->reverse();
        if (action == nullptr) {
            return nullptr;
        }
        reversed.push_back(action);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    if (m_current < m_actions.size() && m_currentStarted) {
        m_actions[m_current]->stop();
    }
    // A cursor past the end makes later updates do nothing until the sequence is started again.
    m_current = m_actions.size();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const float time = t * m_duration;
    // Finish, in order, every action whose time is over; then advance the one that is running.
    // Each action is started once and finished once, so call-backs fire exactly once.
    while (m_current < m_actions.size()) {
        if (m_target == nullptr) {
            return; // stopped from inside one of our actions
        }
        FiniteTimeAction* action = m_actions[m_current];
        // A child starts only when its turn comes, so it sees the target as the children before it
        // left it.
        if (!m_currentStarted) {
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float start = m_starts[m_current];
        const float duration = action->getDuration();
        const bool last = m_current + 1 == m_actions.size();
        // The last action ends on t itself, because rounding in the summed seconds could leave
        // time just short of its end.
        const bool over = last ? t >= 1 : time >= start + duration;
        if (over) {
            action->update(1);
            // The final update may have stopped this sequence, and stop() has then already stopped
            // the child.
            if (m_target == nullptr) {
                return;
            }
            action->stop();
            ++m_current;
            m_currentStarted = false;
            // One long frame can finish several children: with durations 1, 0 and 2 at t = 0.5,
            // time is 1.5, so the first two finish and the third gets 0.25.
            continue;
        }
        if (duration > 0) {
            action->update(clamp01((time - start) / duration));
        }
        // An instant action that is not due yet waits.
        return;
    }
}

} // namespace engine
