#pragma once

#include "engine/Action.h"

namespace engine {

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

} // namespace engine
