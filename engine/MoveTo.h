#pragma once

#include "engine/Geometry.h"
#include "engine/MoveBy.h"

namespace engine {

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

} // namespace engine
