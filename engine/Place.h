#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace engine {

/// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    void update(float t) override;

protected:
    Vec2 m_position;
};

} // namespace engine
