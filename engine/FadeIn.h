#pragma once

#include "engine/Action.h"

namespace engine {

/// Fades the node's opacity from 0 to 255.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;
    void update(float t) override;
};

} // namespace engine
