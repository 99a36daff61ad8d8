/*
 * Implements the concrete actions: tweens that write a node property from a progress t, containers
 * that drive other actions, and instant actions whose work is done in update. Factories hand out
 * autoreleased objects, and clone and reverse go through the same factories. In a run,
 * startWithTarget records the starting state, update computes from it, and stop ends the run.
 * Containers retain their children and pass these calls on in that order; a null m_target means
 * the run was stopped, which a child's call-back may cause in the middle of an update.
 */
#include "engine/Actions.h"

#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Applied before progress becomes a byte or a child's progress. The move, scale and rotate tweens
// do not use it, so a t outside 0 to 1 overshoots there.
float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

// From 255 to 0 at t = 0.5 gives 127.5, which lround turns into 128. The clamp keeps an
// out-of-range t from wrapping in the narrowing cast.
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    const float value = float(from) + (float(to) - float(from)) * t;
    return std::uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

// On failure this drops the only reference, so the destructors must cope with members that init
// never set.
template <typename T> T* finish(T* action, bool ok) {
    if (!ok) {
        action->release();
        return nullptr;
    }
    return autoreleased(action);
}

// The factories know nothing of tags, so a clone needs this extra step. The reverse() methods skip
// it: a reversed action does not inherit the tag.
template <typename T> T* copyTag(T* copy, const Action& from) {
    if (copy != nullptr) {
        copy->setTag(from.getTag());
    }
    return copy;
}

} // namespace

// --- MoveBy / MoveTo ---------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* action = new MoveBy;
    return finish(action, action->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, Vec2 delta) {
    ActionInterval::initWithDuration(duration);
    m_delta = delta;
    return true;
}

// Copies settings, not progress: a clone taken in the middle of a run starts from the beginning.
MoveBy* MoveBy::clone() const {
    return copyTag(create(m_duration, m_delta), *this);
}

MoveBy* MoveBy::reverse() const {
    return create(m_duration, -m_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    // Equal to the start, so the first update counts only movement made by others since then.
    m_previousPosition = m_startPosition;
}

void MoveBy::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    // Stacking: whatever moved the node since our last update shifts our base with it.
    const Vec2 current = m_target->getPosition();
    // Say the start is x = 0 and the delta 100. At t = 0.5 we write 50, then another action moves
    // the node to 60. At t = 0.75 the difference of 10 shifts the base to 10, and the node goes to
    // 10 + 75 = 85.
    m_startPosition += current - m_previousPosition;
    const Vec2 next = m_startPosition + m_delta * t;
    m_target->setPosition(next);
    m_previousPosition = next;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    auto* action = new MoveTo;
    return finish(action, action->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, Vec2 position) {
    ActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

// Rebuilt from the end position, because m_delta has no meaning until a start has measured it.
MoveTo* MoveTo::clone() const {
    return copyTag(create(m_duration, m_endPosition), *this);
}

// Turns the absolute goal into a delta and leaves the rest to MoveBy::update: from x = 30 to 100
// the delta is 70. Movement added by others during the run is kept, so the node then ends that
// much away from the goal.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    m_delta = m_endPosition - target->getPosition();
}

// --- ScaleTo / ScaleBy -------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo;
    return finish(action, action->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    ActionInterval::initWithDuration(duration);
    // Final scales for ScaleTo, but factors for ScaleBy, which shares this init and reads them
    // differently when it starts.
    m_endScaleX = scaleX;
    m_endScaleY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return copyTag(create(m_duration, m_endScaleX, m_endScaleY), *this);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
    m_deltaX = m_endScaleX - m_startScaleX;
    m_deltaY = m_endScaleY - m_startScaleY;
}

void ScaleTo::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    m_target->setScaleX(m_startScaleX + m_deltaX * t);
    m_target->setScaleY(m_startScaleY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleBy;
    return finish(action, action->initWithDuration(duration, scaleX, scaleY));
}

ScaleBy* ScaleBy::clone() const {
    return copyTag(create(m_duration, m_endScaleX, m_endScaleY), *this);
}

// A factor of 2 becomes 0.5, so running the action and then its reverse returns to the original
// scale.
ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no inverse; keep the scale rather than divide by zero.
    const float rx = m_endScaleX != 0 ? 1 / m_endScaleX : 1;
    const float ry = m_endScaleY != 0 ? 1 / m_endScaleY : 1;
    return create(m_duration, rx, ry);
}

// The base call records the start scales but treats the factors as final scales, so both deltas
// are computed again here. With a start of 1.5 and a factor of 2 the delta is 3 - 1.5 = 1.5, and
// ScaleTo::update ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_deltaX = m_startScaleX * m_endScaleX - m_startScaleX;
    m_deltaY = m_startScaleY * m_endScaleY - m_startScaleY;
}

// --- RotateTo / RotateBy -----------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo;
    return finish(action, action->initWithDuration(duration, degrees));
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    ActionInterval::initWithDuration(duration);
    m_endAngle = degrees;
    return true;
}

RotateTo* RotateTo::clone() const {
    return copyTag(create(m_duration, m_endAngle), *this);
}

// Reduces both angles to less than a full turn, then corrects a difference of more than half a
// turn. From 350 to 10 the raw difference is -340, which becomes +20: the node turns forward to
// 370 instead of almost all the way back. A difference of exactly 180 is left alone.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startAngle = std::fmod(target->getRotation(), 360.0f);
    m_deltaAngle = std::fmod(m_endAngle, 360.0f) - m_startAngle;
    if (m_deltaAngle > 180) {
        m_deltaAngle -= 360;
    } else if (m_deltaAngle < -180) {
        m_deltaAngle += 360;
    }
}

void RotateTo::update(float t) {
    if (m_target != nullptr) {
        m_target->setRotation(m_startAngle + m_deltaAngle * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy;
    return finish(action, action->initWithDuration(duration, degrees));
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    ActionInterval::initWithDuration(duration);
    m_angle = degrees;
    return true;
}

RotateBy* RotateBy::clone() const {
    return copyTag(create(m_duration, m_angle), *this);
}

RotateBy* RotateBy::reverse() const {
    return create(m_duration, -m_angle);
}

// The rotation is taken as it is, without fmod, and the angle is not reduced either, so 720
// degrees really gives two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startAngle = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target != nullptr) {
        // Computed from the recorded start on each update, so unlike MoveBy it overwrites rotation
        // applied by others during the run.
        m_target->setRotation(m_startAngle + m_angle * t);
    }
}

// --- Fades and tint ----------------------------------------------------------------------------

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn;
    return finish(action, action->initWithDuration(duration));
}

FadeIn* FadeIn::clone() const {
    return copyTag(create(m_duration), *this);
}

// The counterpart is another class, hence the base type as the return type.
ActionInterval* FadeIn::reverse() const {
    return FadeOut::create(m_duration);
}

// Runs from 0 whatever the opacity was before, so a half-visible node drops to transparent at the
// start. FadeTo begins at the current opacity instead.
void FadeIn::update(float t) {
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(0, 255, clamp01(t)));
    }
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut;
    return finish(action, action->initWithDuration(duration));
}

FadeOut* FadeOut::clone() const {
    return copyTag(create(m_duration), *this);
}

ActionInterval* FadeOut::reverse() const {
    return FadeIn::create(m_duration);
}

// Begins at 255 even on a node that is already partly transparent.
void FadeOut::update(float t) {
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(255, 0, clamp01(t)));
    }
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo;
    return finish(action, action->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return copyTag(create(m_duration, m_toOpacity), *this);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start of the run, not at creation, so inside a Sequence it picks up what the
    // earlier actions left behind.
    m_fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(m_fromOpacity, m_toOpacity, clamp01(t)));
    }
}

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto* action = new TintTo;
    return finish(action, action->initWithDuration(duration, Color3B{red, green, blue}));
}

bool TintTo::initWithDuration(float duration, Color3B color) {
    ActionInterval::initWithDuration(duration);
    m_to = color;
    return true;
}

TintTo* TintTo::clone() const {
    return copyTag(create(m_duration, m_to.r, m_to.g, m_to.b), *this);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

// The channels move independently: red from 200 to 100 stands at 175 when t is 0.25.
void TintTo::update(float t) {
    if (m_target != nullptr) {
        t = clamp01(t);
        m_target->setColor({lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                            lerpByte(m_from.b, m_to.b, t)});
    }
}

// --- Blink / DelayTime -------------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned blinks) {
    auto* action = new Blink;
    return finish(action, action->initWithDuration(duration, blinks));
}

bool Blink::initWithDuration(float duration, unsigned blinks) {
    ActionInterval::initWithDuration(duration);
    // At least one blink, since update divides by this count.
    m_times = std::max(1u, blinks);
    return true;
}

Blink* Blink::clone() const {
    return copyTag(create(m_duration, m_times), *this);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

// Visibility is restored first, while m_target is still set. Without this a blink cut short in its
// hidden half would leave the node invisible.
void Blink::stop() {
    if (m_target != nullptr) {
        m_target->setVisible(m_originalVisible);
    }
    ActionInterval::stop();
}

// Each blink is hidden in its first half and visible in its second. With 2 blinks a slice is 0.5:
// t = 0.1 hides the node, t = 0.3 shows it and t = 0.6 (phase 0.1) hides it again. At t = 1 the
// phase wraps to 0, which would hide it, so a finished action changes nothing and leaves the final
// state to stop().
void Blink::update(float t) {
    if (m_target == nullptr || isDone()) {
        return;
    }
    const float slice = 1.0f / float(m_times);
    const float phase = std::fmod(clamp01(t), slice);
    m_target->setVisible(phase > slice / 2);
}

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime;
    return finish(action, action->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const {
    return copyTag(create(m_duration), *this);
}

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Sequence;
    return finish(action, action->initWithActions(actions));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

// Null entries are skipped. m_starts runs parallel to m_actions and holds when each child begins:
// durations 1, 0 and 2 give starts 0, 1 and 1 and a total of 3.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        // The factories return autoreleased children, so without this reference they could be gone
        // before the sequence runs.
        action->retain();
        m_actions.push_back(action);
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

// The copies are autoreleased; the new sequence takes its own references in initWithActions.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : m_actions) {
        copies.push_back(action->clone());
    }
    return copyTag(create(copies), *this);
}

// Flips the order and reverses each child. One child without a reverse makes the whole result null
// rather than a sequence with a gap.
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

// Starts no child yet. Each is started in update when its turn comes, so a MoveTo measures its
// delta from where the previous child left the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

// Only a child that was started gets a stop. Moving m_current past the end keeps a second stop()
// from reaching the children again.
void Sequence::stop() {
    if (m_current < m_actions.size() && m_currentStarted) {
        m_actions[m_current]->stop();
    }
    m_current = m_actions.size();
    ActionInterval::stop();
}

// With durations 1, 0 and 2, a jump to t = 0.5 means time 1.5. The first child gets update(1) and
// stop, the instant one starts and fires, and the third starts and gets (1.5 - 1) / 2 = 0.25, all
// in this one call.
void Sequence::update(float t) {
    const float time = t * m_duration;
    // Finish, in order, every action whose time is over; then advance the one that is running.
    // Each action is started once and finished once, so call-backs fire exactly once.
    while (m_current < m_actions.size()) {
        if (m_target == nullptr) {
            return; // stopped from inside one of our actions
        }
        FiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float start = m_starts[m_current];
        const float duration = action->getDuration();
        const bool last = m_current + 1 == m_actions.size();
        // The last child ends by t alone, so rounding in the summed durations can neither end it
        // early nor leave it unfinished at t = 1.
        const bool over = last ? t >= 1 : time >= start + duration;
        if (over) {
            // A full update brings the child to its exact end even when a long frame jumped over
            // it.
            action->update(1);
            // A call-back stopped the sequence; our stop() has then already stopped this child and
            // moved m_current, so both must be left alone.
            if (m_target == nullptr) {
                return;
            }
            action->stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        // Guards the division: an instant child can get here, for example as the last one while t
        // is below 1.
        if (duration > 0) {
            action->update(clamp01((time - start) / duration));
        }
        // An instant action that is not due yet waits.
        return;
    }
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Spawn;
    return finish(action, action->initWithActions(actions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

// The duration is that of the longest child: 1 and 3 seconds give 3. m_finished holds one flag per
// child, at the same index.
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

// The reversed children again start together, so a short one runs at the beginning of the reversed
// spawn, not at its end.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : m_actions) {
        FiniteTimeAction* r = action->reverse();
        if (r == nullptr) {
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

// Starts all children at once, so each records the node's state before any of them has updated it.
// The flags are reset because Repeat starts the same object several times.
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
            // Set before the child's stop, so that a stop() coming back in here passes over it.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

// Children of 1 and 4 seconds at t = 0.5 are at time 2: the first gets update(1) and is stopped,
// the second gets 2 / 4 = 0.5. Finished children are skipped in later updates.
void Spawn::update(float t) {
    const float time = t * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_target == nullptr) {
            return;
        }
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction* action = m_actions[i];
        const float duration = action->getDuration();
        // An instant child fires on the first update, and t >= 1 ends the longest child even if
        // rounding leaves time just short of its duration.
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

// --- Repeat / RepeatForever / Speed ------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* repeat = new Repeat;
    return finish(repeat, repeat->initWithAction(action, times));
}

// Zero times gives a duration of 0, and the inner action is then never started.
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
    FiniteTimeAction* reversed = m_inner->reverse();
    return reversed != nullptr ? create(reversed, m_times) : nullptr;
}

// While m_completed is below m_times the inner action is started; update and stop rely on that to
// pair each start with one stop.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    if (m_times > 0) {
        m_inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (m_completed < m_times) {
        // Marks all rounds as done before the inner stop, so it is not stopped a second time.
        m_completed = m_times;
        m_inner->stop();
    }
    ActionInterval::stop();
}

// An inner action of 2 seconds repeated 3 times lasts 6. A jump to t = 0.5 is time 3: round one is
// over (3 >= 2), so it is finished, stopped and restarted, and round two gets (3 - 2) / 2 = 0.5.
void Repeat::update(float t) {
    const float inner = m_inner->getDuration();
    const float time = clamp01(t) * m_duration;
    while (m_completed < m_times && m_target != nullptr) {
        // An instant inner action runs all its rounds in a single update. The last clause ends the
        // final round at t = 1 even if rounding puts time slightly below the total.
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
        // No restart after the final round, or the inner action would stay started with nothing
        // left to stop it.
        if (m_completed < m_times) {
            m_inner->startWithTarget(m_target);
        }
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* repeat = new RepeatForever;
    return finish(repeat, repeat->initWithAction(action));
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
    // The inner action runs exactly as long as we have a target, so a stop without one must not
    // reach it.
    if (m_target != nullptr) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

// Driven by time rather than progress, as an endless action has no end to measure t against. If a
// 1-second inner action stands at 0.9 and dt is 0.3, it reaches 1.2, is stopped and restarted, and
// gets the remaining 0.2, so the rhythm does not drift with the frame length.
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
        // Read before the restart, because the new round counts its elapsed time afresh.
        const float over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        m_inner->step(0);
        if (m_target == nullptr) {
            return;
        }
        m_inner->step(over);
    }
}

Speed* Speed::create(ActionInterval* action, float speed) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* result = new Speed;
    return finish(result, result->initWithAction(action, speed));
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (action == nullptr) {
        return false;
    }
    action->retain();
    m_inner = action;
    m_speed = speed;
    return true;
}

Speed::~Speed() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

Speed* Speed::clone() const {
    return copyTag(create(m_inner->clone(), m_speed), *this);
}

// The inner action keeps the elapsed time; this class only scales the steps and asks the inner
// action whether it is done.
void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    if (m_target != nullptr) {
        m_inner->stop();
    }
    Action::stop();
}

// At speed 2 a dt of 0.1 becomes 0.2, so a 1-second action ends after half a second. Speed 0 holds
// it where it is.
void Speed::step(float dt) {
    if (m_target != nullptr) {
        m_inner->step(dt * m_speed);
    }
}

bool Speed::isDone() const {
    return m_inner->isDone();
}

// --- Animate -----------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) {
        return nullptr;
    }
    auto* action = new Animate;
    return finish(action, action->initWithAnimation(animation));
}

// All loops are packed into one duration: a 0.5-second animation with 3 loops lasts 1.5. A loop
// count of 0 counts as one, here and in update.
bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr) {
        return false;
    }
    animation->retain();
    m_animation = animation;
    ActionInterval::initWithDuration(animation->getDuration() *
                                     float(std::max(1u, animation->getLoops())));
    return true;
}

Animate::~Animate() {
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
    }
    if (m_animation != nullptr) {
        m_animation->release();
    }
}

Animate* Animate::clone() const {
    return copyTag(create(m_animation), *this);
}

// Drops a frame still held from a run that was not stopped, then keeps the sprite's present frame
// for stop(). A target that is not a Sprite is accepted, but update does nothing to it.
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        m_originalFrame = sprite->displayFrame();
        if (m_originalFrame != nullptr) {
            // Our own reference, because the sprite may let go of this frame as soon as it shows
            // another.
            m_originalFrame->retain();
        }
    }
    // Matches no index, so the first update sets its frame in any case.
    m_lastFrame = -1;
}

// The sprite is reached through m_target, so the frame has to be put back before the base stop
// ends the run. Our reference is dropped whether or not the frame was restored.
void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(m_target)) {
        if (m_animation->getRestoreOriginalFrame() && m_originalFrame != nullptr) {
            sprite->setDisplayFrame(m_originalFrame);
        }
    }
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    ActionInterval::stop();
}

// Every frame gets an equal share of a loop. With 4 frames, 2 loops and t = 0.7, the position is
// 1.4 loops, 0.4 within the current one, and 0.4 * 4 = 1.6 selects index 1. At t = 1 the fmod
// would wrap to the first frame, so the last index is preset and kept.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (sprite == nullptr || frames.empty()) {
        return;
    }
    const std::size_t count = frames.size();
    std::size_t index = count - 1;
    if (t < 1) {
        const float loops = float(std::max(1u, m_animation->getLoops()));
        const float within = std::fmod(std::max(0.0f, t) * loops, 1.0f);
        // The min keeps rounding from yielding an index equal to count.
        index = std::min(count - 1, std::size_t(within * float(count)));
    }
    // Also sets the frame again when other code has changed the sprite's picture since our last
    // update.
    if (int(index) != m_lastFrame || !sprite->isFrameDisplayed(frames[index])) {
        sprite->setDisplayFrame(frames[index]);
        m_lastFrame = int(index);
    }
}

// --- Instant actions ---------------------------------------------------------------------------

Show* Show::create() {
    return autoreleased(new Show);
}

Show* Show::clone() const {
    return copyTag(create(), *this);
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

// The progress is ignored. The containers above call an instant child's update once per run, with
// 1, so the effect happens once.
void Show::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(true);
    }
}

Hide* Hide::create() {
    return autoreleased(new Hide);
}

Hide* Hide::clone() const {
    return copyTag(create(), *this);
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility);
}

ToggleVisibility* ToggleVisibility::clone() const {
    return copyTag(create(), *this);
}

// Depends on the state at the moment it runs, so two runs cancel each other out.
void ToggleVisibility::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(!m_target->isVisible());
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf;
    action->m_cleanup = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const {
    return copyTag(create(m_cleanup), *this);
}

void RemoveSelf::update(float) {
    if (m_target != nullptr) {
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

Place* Place::create(Vec2 position) {
    auto* action = new Place;
    action->m_position = position;
    return autoreleased(action);
}

Place* Place::clone() const {
    return copyTag(create(m_position), *this);
}

void Place::update(float) {
    if (m_target != nullptr) {
        m_target->setPosition(m_position);
    }
}

// Retaining the target keeps it alive until the action itself is destroyed, however long the call
// is delayed. A null target is accepted and makes execute() do nothing.
CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* action = new CallFunc;
    if (target != nullptr) {
        target->retain();
    }
    action->m_selectorTarget = target;
    action->m_selector = selector;
    return autoreleased(action);
}

// Keeps only the function: an object it refers to by raw pointer gets no reference here and must
// outlive the action.
CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc;
    action->m_function = std::move(function);
    return autoreleased(action);
}

CallFunc::~CallFunc() {
    if (m_selectorTarget != nullptr) {
        m_selectorTarget->release();
    }
}

// Picks the factory that matches how this action was made; on the selector path the copy takes its
// own reference to the target.
CallFunc* CallFunc::clone() const {
    CallFunc* copy = m_function ? create(m_function) : create(m_selectorTarget, m_selector);
    return copyTag(copy, *this);
}

// Does not look at m_target, as the call needs no node.
void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    if (m_function) {
        // The call may stop the sequence this action belongs to, so no member is touched after it.
        m_function();
    } else if (m_selectorTarget != nullptr && m_selector != nullptr) {
        (m_selectorTarget->*m_selector)();
    }
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* action = new CallFuncN;
    if (target != nullptr) {
        target->retain();
    }
    action->m_selectorTarget = target;
    action->m_selector = selector;
    return autoreleased(action);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = new CallFuncN;
    action->m_function = std::move(function);
    return autoreleased(action);
}

CallFuncN::~CallFuncN() {
    if (m_selectorTarget != nullptr) {
        m_selectorTarget->release();
    }
}

// As in CallFunc, a stored function decides which factory is used, and a selector copy retains the
// target for itself.
CallFuncN* CallFuncN::clone() const {
    CallFuncN* copy = m_function ? create(m_function) : create(m_selectorTarget, m_selector);
    return copyTag(copy, *this);
}

void CallFuncN::update(float) {
    execute();
}

// The function wins over the selector, and both receive the node the action is running on at the
// time of the call.
void CallFuncN::execute() {
    if (m_function) {
        m_function(m_target);
    } else if (m_selectorTarget != nullptr && m_selector != nullptr) {
        (m_selectorTarget->*m_selector)(m_target);
    }
}

} // namespace engine
