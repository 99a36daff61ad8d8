/*
 * Finds the axis-aligned box around a rectangle's four transformed corners; a unit square turned
 * 45 degrees about the origin gives x -0.71, y 0, size 1.41 by 1.41.
 */
#include "engine/Geometry.h"

#include <algorithm>

namespace engine {

Rect transformRect(const Rect& rect, const AffineTransform& t) {
    const Vec2 corners[4] = {
        t.apply({rect.getMinX(), rect.getMinY()}), t.apply({rect.getMaxX(), rect.getMinY()}),
        t.apply({rect.getMinX(), rect.getMaxY()}), t.apply({rect.getMaxX(), rect.getMaxY()})};
    // Starting from a corner, not from zero, keeps the origin from stretching the box.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
