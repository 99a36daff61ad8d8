/*
 * An interval action that lets its duration pass without touching the target.
 */
#pragma once

#include "engine/Action.h"

namespace engine {

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    // A wait has no direction, so its reverse is a plain copy.
    DelayTime* reverse() const override { return clone(); }
    void update(float) override {}
};

} // namespace engine
