/*
 * Wraps an interval action and bends its progress curve. The wrapper keeps the time itself: the
 * inherited step() computes a linear t, update() passes it through the subclass's ease(), and the
 * result goes directly to the inner action's update(), without using the inner step(). Starting
 * and stopping are forwarded so that both actions share the same target. Reversing an ease
 * reverses the inner action and pairs it with a matching curve, giving nullptr when the inner
 * action has no reverse.
 */
#include "engine/ActionEase.h"

#include "engine/ActionHelpers.h"

#include <cmath>

namespace engine {

namespace {

// Sets the depth of the pull-back: with this value EaseBackIn dips to about -0.1, near t = 0.42.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kTwoPi = 6.28318530718f;

// Shared by the create() functions. A null inner action gives nullptr, so the callers that set a
// rate or period must test the result first.
template <typename T> T* make(ActionInterval* inner) {
    if (inner == nullptr) {
        return nullptr;
    }
    auto* action = new T;
    action->initWithAction(inner);
    return autoreleased(action);
}

} // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    if (action == nullptr) {
        return false;
    }
    // Keeps the inner action alive as long as the wrapper; the destructor releases it.
    action->retain();
    m_inner = action;
    // The duration is copied once, so changing the inner action's duration later does not alter
    // the wrapper's timing.
    ActionInterval::initWithDuration(action->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // A set target means the action is running, so a second stop() does not reach the inner
    // action. The base call comes last because it clears m_target.
    if (m_target != nullptr) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (m_target != nullptr) {
        // The eased value may lie outside [0, 1] for the back and elastic curves, so the inner
        // action must cope with that.
        m_inner->update(ease(t));
    }
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* ease = make<EaseIn>(action);
    if (ease != nullptr) {
        ease->m_rate = rate;
    }
    return ease;
}
EaseIn* EaseIn::clone() const {
    // The inner action is cloned too, since a shared one would have its target overwritten by
    // whichever wrapper started last.
    return copyTag(create(m_inner->clone(), m_rate), *this);
}
ActionInterval* EaseIn::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    // A rate of 2 becomes 0.5 in the reverse; rate 0 has no reciprocal and gives nullptr.
    return inner != nullptr && m_rate != 0 ? EaseIn::create(inner, 1 / m_rate) : nullptr;
}
float EaseIn::ease(float t) const {
    return std::pow(t, m_rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* ease = make<EaseOut>(action);
    if (ease != nullptr) {
        ease->m_rate = rate;
    }
    return ease;
}
EaseOut* EaseOut::clone() const {
    return copyTag(create(m_inner->clone(), m_rate), *this);
}
ActionInterval* EaseOut::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    return inner != nullptr && m_rate != 0 ? EaseOut::create(inner, 1 / m_rate) : nullptr;
}
float EaseOut::ease(float t) const {
    // Rate 0 falls back to linear progress instead of dividing by zero. With rate 2, t = 0.25
    // gives 0.5.
    return m_rate != 0 ? std::pow(t, 1 / m_rate) : t;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* ease = make<EaseInOut>(action);
    if (ease != nullptr) {
        ease->m_rate = rate;
    }
    return ease;
}
EaseInOut* EaseInOut::clone() const {
    return copyTag(create(m_inner->clone(), m_rate), *this);
}
ActionInterval* EaseInOut::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    // The rate is kept because the curve is symmetric about its midpoint: ease(1 - t) equals 1 -
    // ease(t).
    return inner != nullptr ? EaseInOut::create(inner, m_rate) : nullptr;
}
float EaseInOut::ease(float t) const {
    // Doubling t gives each half its own 0 to 1 range. With rate 2, 0.25 gives 0.125 and 0.75
    // gives 0.875; both halves meet at 0.5.
    t *= 2;
    if (t < 1) {
        return 0.5f * std::pow(t, m_rate);
    }
    return 1.0f - 0.5f * std::pow(2 - t, m_rate);
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    return make<EaseBackIn>(action);
}
EaseBackIn* EaseBackIn::clone() const {
    return copyTag(create(m_inner->clone()), *this);
}
ActionInterval* EaseBackIn::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    // EaseBackOut is this curve turned around: its value at t is 1 minus this one's at 1 - t.
    return inner != nullptr ? EaseBackOut::create(inner) : nullptr;
}
float EaseBackIn::ease(float t) const {
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    return make<EaseBackOut>(action);
}
EaseBackOut* EaseBackOut::clone() const {
    return copyTag(create(m_inner->clone()), *this);
}
ActionInterval* EaseBackOut::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    return inner != nullptr ? EaseBackIn::create(inner) : nullptr;
}
float EaseBackOut::ease(float t) const {
    t -= 1;
    // At t = 0.5 this gives about 1.088, already past the target; at t = 1 it is exactly 1.
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* ease = make<EaseElasticIn>(action);
    if (ease != nullptr) {
        // A period of zero or less is replaced by the default, because ease() divides by it.
        ease->m_period = period > 0 ? period : 0.3f;
    }
    return ease;
}
EaseElasticIn* EaseElasticIn::clone() const {
    return copyTag(create(m_inner->clone(), m_period), *this);
}
ActionInterval* EaseElasticIn::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    return inner != nullptr ? EaseElasticOut::create(inner, m_period) : nullptr;
}
float EaseElasticIn::ease(float t) const {
    // The ends are returned exactly: with period 0.3 the formula would give about -0.0005 at t =
    // 0.
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    // The quarter-period shift puts the sine at -1 when t reaches 1, so the curve arrives at 1
    // without a jump.
    const float s = m_period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / m_period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* ease = make<EaseElasticOut>(action);
    if (ease != nullptr) {
        ease->m_period = period > 0 ? period : 0.3f;
    }
    return ease;
}
EaseElasticOut* EaseElasticOut::clone() const {
    return copyTag(create(m_inner->clone(), m_period), *this);
}
ActionInterval* EaseElasticOut::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    return inner != nullptr ? EaseElasticIn::create(inner, m_period) : nullptr;
}
float EaseElasticOut::ease(float t) const {
    // Here the far end needs it: with period 0.3 the formula leaves about 1.0005 at t = 1, and the
    // inner action would stop slightly off its goal.
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    const float s = m_period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / m_period) + 1;
}

} // namespace engine
