#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

#include <cstdint>

namespace engine {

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

} // namespace engine
