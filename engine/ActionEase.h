#pragma once

#include "engine/Action.h"

namespace engine {

/// Runs an interval action with its progress reshaped by an easing curve. Subclasses override
/// `ease(t)`.
class ActionEase : public ActionInterval {
public:
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// The eased progress for a linear progress t in [0, 1].
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ~ActionEase() override;

    ActionInterval* m_inner = nullptr; // retained
};

/// Starts slowly: t^rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;

protected:
    float m_rate = 2;
};

/// Ends slowly: t^(1/rate).
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;

protected:
    float m_rate = 2;
};

/// Starts and ends slowly.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;

protected:
    float m_rate = 2;
};

/// Pulls back a little before going (progress dips below 0).
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;
};

/// Overshoots a little and settles (progress goes above 1): the pop of dialogs.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;
};

/// Springs in: growing oscillation before the start. `period` in units of the duration.
class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;

protected:
    float m_period = 0.3f;
};

/// Springs out: overshoots and oscillates into place. `period` in units of the duration.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;

protected:
    float m_period = 0.3f;
};

} // namespace engine
