#pragma once

#include "engine/Action.h"

namespace engine {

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

} // namespace engine
