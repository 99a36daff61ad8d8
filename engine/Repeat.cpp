/*
 * Plays an inner action several times by mapping its own progress onto successive rounds.
 * startWithTarget opens the first round, update advances the inner action and closes finished
 * rounds, and stop ends a round cut short. They share m_completed, the index of the open round.
 */
#include "engine/Repeat.h"

#include "engine/ActionHelpers.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* repeat = new Repeat;
    return finishCreate(repeat, repeat->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        return false;
    }
    action->retain();
    m_inner = action;
    m_times = times;
    ActionInterval::initWithDuration(action->getDuration() * float(times));
    return true;
}

Repeat::~Repeat() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

Repeat* Repeat::clone() const {
    return copyTag(create(m_inner->clone(), m_times), *this);
}

Repeat* Repeat::reverse() const {
    // An inner action that yields no reverse makes the whole reverse null.
    FiniteTimeAction* reversed = m_inner->reverse();
    return reversed != nullptr ? create(reversed, m_times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    if (m_times > 0) {
        m_inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    // A count below m_times means a round is still open; raising it first keeps a second stop from
    // reaching the inner action again.
    if (m_completed < m_times) {
        m_completed = m_times;
        m_inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float inner = m_inner->getDuration();
    const float time = clamp01(t) * m_duration;
    while (m_completed < m_times && m_target != nullptr) {
        // With an inner duration of 2, three rounds and t = 0.5, time is 3: round 0 closes at 2
        // and round 1 gets (3 - 2) / 2 = 0.5. The last test closes the final round at t = 1 even
        // if rounding leaves time just short.
        const bool over = inner <= 0 || time >= float(m_completed + 1) * inner ||
                          (t >= 1 && m_completed + 1 == m_times);
        if (!over) {
            m_inner->update(clamp01((time - float(m_completed) * inner) / inner));
            return;
        }
        m_inner->update(1);
        if (m_target == nullptr) {
            return;
        }
        m_inner->stop();
        ++m_completed;
        if (m_completed < m_times) {
            m_inner->startWithTarget(m_target);
        }
    }
}

} // namespace engine
