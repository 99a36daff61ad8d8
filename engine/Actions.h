#pragma once

#include "engine/Action.h"
#include "engine/Callbacks.h"
#include "engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

class Animation;
class SpriteFrame;

// Every `create` returns an autoreleased action, or nullptr when its arguments cannot make one
// (a missing inner action). Durations are in seconds.

// --- Interval actions --------------------------------------------------------------------------

/// Moves the node by an offset in points. Moves stack: two moves running at once add up, and a
/// position set by someone else meanwhile is kept as the new base.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool initWithDuration(float duration, Vec2 delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

/// Moves the node to a position in the parent's points.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool initWithDuration(float duration, Vec2 position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    Vec2 m_endPosition;
};

/// Scales the node to given factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endScaleX = 1, m_endScaleY = 1;
    float m_startScaleX = 1, m_startScaleY = 1;
    float m_deltaX = 0, m_deltaY = 0;
};

/// Multiplies the node's scale by given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    /// Scales by the inverse factors.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

/// Turns the node to an angle in degrees (clockwise), the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endAngle = 0;
    float m_startAngle = 0;
    float m_deltaAngle = 0;
};

/// Turns the node by an angle in degrees (clockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_angle = 0;
    float m_startAngle = 0;
};

/// Fades the node's opacity from 0 to 255.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;
    void update(float t) override;
};

/// Fades the node's opacity from 255 to 0.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;
    void update(float t) override;
};

/// Fades the node's opacity from its current value to a given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool initWithDuration(float duration, std::uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t m_toOpacity = 255;
    std::uint8_t m_fromOpacity = 255;
};

/// Tints the node from its current colour to a given one.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool initWithDuration(float duration, Color3B color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B m_to;
    Color3B m_from;
};

/// Blinks the node `blinks` times (hidden during the first half of each blink period, shown in
/// the second); the node's visibility is restored at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned blinks);
    bool initWithDuration(float duration, unsigned blinks);
    Blink* clone() const override;
    Blink* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    unsigned m_times = 1;
    bool m_originalVisible = true;
};

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }
    void update(float) override {}
};

/// Runs actions one after another. Instant actions and call-backs run exactly once each, in
/// order, however much time one frame covers.
class Sequence : public ActionInterval {
public:
    /// Null entries are skipped.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    /// The reversed actions in reverse order; nullptr when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const { return m_actions; }

protected:
    ~Sequence() override;

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<float> m_starts;              // start time of each action, seconds
    std::size_t m_current = 0;                // first action not yet finished
    bool m_currentStarted = false;
};

/// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    /// Null entries are skipped.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Spawn() override;

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<bool> m_finished;
};

/// Runs an action a number of times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool initWithAction(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }

protected:
    ~Repeat() override;

    FiniteTimeAction* m_inner = nullptr; // retained
    unsigned m_times = 1;
    unsigned m_completed = 0;
};

/// Runs an interval action again and again until stopped; time left over when it ends carries
/// into the next round.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ~RepeatForever() override;

    ActionInterval* m_inner = nullptr; // retained
};

/// Runs an action faster or slower.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }

protected:
    ~Speed() override;

    ActionInterval* m_inner = nullptr; // retained
    float m_speed = 1;
};

/// Shows the frames of an animation on a sprite; with the animation's restore flag the sprite
/// gets back the frame it had when the action started.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

protected:
    ~Animate() override;

    Animation* m_animation = nullptr;       // retained
    SpriteFrame* m_originalFrame = nullptr; // retained while running
    int m_lastFrame = -1;
};

// --- Instant actions ---------------------------------------------------------------------------

/// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

/// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

/// Flips the node's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }
    void update(float t) override;
};

/// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

protected:
    bool m_cleanup = true;
};

/// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    void update(float t) override;

protected:
    Vec2 m_position;
};

/// Calls a member of a target (retained while the action lives) or a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;
    /// Makes the call.
    virtual void execute();

protected:
    ~CallFunc() override;

    Ref* m_selectorTarget = nullptr; // retained
    SEL_CallFunc m_selector = nullptr;
    std::function<void()> m_function;
};

/// Calls a member of a target or a function with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void update(float t) override;
    /// Makes the call.
    virtual void execute();

protected:
    ~CallFuncN() override;

    Ref* m_selectorTarget = nullptr; // retained
    SEL_CallFuncN m_selector = nullptr;
    std::function<void(Node*)> m_function;
};

} // namespace engine
