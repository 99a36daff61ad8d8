/*
 * Drives an inner interval action with frame time rather than progress, and restarts it whenever
 * it reports done. Each restart pairs a stop with a startWithTarget on the same target. Because
 * inner calls can clear m_target, step checks it again before going on.
 */
#include "engine/RepeatForever.h"

#include "engine/ActionHelpers.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* repeat = new RepeatForever;
    return finishCreate(repeat, repeat->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (action == nullptr) {
        return false;
    }
    action->retain();
    m_inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

RepeatForever* RepeatForever::clone() const {
    return copyTag(create(m_inner->clone()), *this);
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* reversed = m_inner->reverse();
    return reversed != nullptr ? create(reversed) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    // Without a target no inner round is running, so only the base is stopped.
    if (m_target != nullptr) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (m_target == nullptr) {
        return;
    }
    m_inner->step(dt);
    if (m_inner->getDuration() <= 0) {
        // Nothing to carry over: restart once per frame so an instant body runs once a frame.
        if (m_target != nullptr && m_inner->isDone()) {
            m_inner->stop();
            m_inner->startWithTarget(m_target);
        }
        return;
    }
    // A long frame may cover several rounds; the bound keeps a huge dt from stalling the frame.
    constexpr int kMaxRoundsPerStep = 100;
    for (int round = 0; round < kMaxRoundsPerStep && m_target != nullptr && m_inner->isDone();
         ++round) {
        // The excess must be read before the restart begins a new round: a duration of 1 with 1.25
        // elapsed leaves 0.25 for the next one.
        const float over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // The new round gets its zero step before the leftover time, and the target is checked in
        // between because that step may end the action.
        m_inner->step(0);
        if (m_target == nullptr) {
            return;
        }
        m_inner->step(over);
    }
}

} // namespace engine
