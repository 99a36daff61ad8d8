/*
 * Declares an instant action whose reverse is just another copy, because flipping twice restores
 * the visibility.
 */
#pragma once

#include "engine/Action.h"

namespace engine {

/// Flips the node's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }
    void update(float t) override;
};

} // namespace engine
