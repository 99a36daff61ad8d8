#pragma once

#include "engine/ScaleTo.h"

namespace engine {

/// Multiplies the node's scale by given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    /// Scales by the inverse factors.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

} // namespace engine
