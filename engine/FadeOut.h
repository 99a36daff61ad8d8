#pragma once

#include "engine/Action.h"

namespace engine {

/// Fades the node's opacity from 255 to 0.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;
    void update(float t) override;
};

} // namespace engine
