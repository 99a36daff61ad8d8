#pragma once

#include "engine/Geometry.h"

namespace engine {
class Node;
}

namespace SHSupports {

/// Scale factors between the 480 × 320 design space and the window, and the placement of
/// full-screen layers. Window sizes are the director's, in design units.
class SHUtility {
public:
    /// Largest scale at which `size` fits inside the window: min(W / w, H / h).
    static float calculateFitScaleTimes(const engine::Size& size);
    /// Smallest scale at which `size` covers the window: max(W / w, H / h).
    static float calculateFillScaleTimes(const engine::Size& size);
    /// Scale that fits a picture of `size` into a frame of `target`: with a = target width /
    /// width and b = target height / height, the larger of the two when both shrink, otherwise
    /// the smaller.
    static float scaleFit(const engine::Size& size, const engine::Size& target);

    /// Scales `layer` to the fit scale of `designSize` and centres that design area in the
    /// window (anchor (0.5, 0.5)). Meant for layers; works for any node.
    static void scaleLayerToCenter(engine::Node* layer, const engine::Size& designSize);
    /// Scales `layer` to the fit scale of `designSize` and stands that design area on the middle
    /// of the window's bottom edge (anchor (0, 0)).
    static void scaleLayerToMiddleBottom(engine::Node* layer, const engine::Size& designSize);
};

} // namespace SHSupports
