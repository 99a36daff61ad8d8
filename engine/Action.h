#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

/// Tag of an action that has none.
constexpr int kActionTagInvalid = -1;

/// Something a node does over time, stepped by the action manager once per frame. Subclasses
/// override `startWithTarget`, `update`/`step`, `stop` (calling the base) and `clone`.
class Action : public Ref {
public:
    /// A copy in its initial state, autoreleased.
    virtual Action* clone() const = 0;
    /// True when the action has finished.
    virtual bool isDone() const;
    /// Called when the action starts running on a node; remembers the node.
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is stopped; forgets the node.
    virtual void stop();
    /// One frame: dt in seconds.
    virtual void step(float dt);
    /// Progress: t from 0 (start) to 1 (end); eases may go beyond either end.
    virtual void update(float t);

    /// The node the action runs on (nullptr when not running).
    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    /// The node the action was first started on.
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    ~Action() override;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kActionTagInvalid;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;
    /// The opposite action (for example a move by −d), autoreleased; nullptr when there is none.
    virtual FiniteTimeAction* reverse() const;
    /// Seconds.
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }

protected:
    float m_duration = 0;
};

/// An action that runs for a duration and hands `update` its progress t in [0, 1]. The first step
/// after starting delivers t = 0 (no time passes in it); the action is done once its elapsed time
/// reaches its duration. A zero-duration action delivers t = 1 on its first step and is done.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;
    /// Sets the duration in seconds (negative counts as 0); true on success.
    bool initWithDuration(float seconds);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Seconds since the start.
    float getElapsed() const { return m_elapsed; }

protected:
    float m_elapsed = 0;
    bool m_firstTick = true;
};

/// An action that happens at once: it delivers update(1) on its first step and is done.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    bool isDone() const override { return true; }
    void step(float dt) override;
};

} // namespace engine
