/*
 * Declares an interval action that brings a node's x and y scale to end factors over a duration;
 * the one-factor create passes its value for both axes, so 2 becomes (2, 2).
 */
#pragma once

#include "engine/Action.h"

namespace engine {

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

} // namespace engine
