#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace engine {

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

} // namespace engine
