/*
 * Declares a wrapper that scales the time steps of one inner action.
 */
#pragma once

#include "engine/Action.h"

namespace engine {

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
    // Applies from the next step on; time already passed is not rescaled.
    void setSpeed(float speed) { m_speed = speed; }

protected:
    ~Speed() override;

    // Used without a null check once running, so initWithAction must have succeeded first.
    ActionInterval* m_inner = nullptr; // retained
    float m_speed = 1;
};

} // namespace engine
