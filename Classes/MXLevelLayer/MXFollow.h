#pragma once

#include "engine/Follow.h"
#include "engine/Ref.h"

namespace engine {
class Node;
}

/// The ride's camera: run on the level layer, it moves (and, through the race controller's zoom,
/// scales) the layer under a fixed screen so the followed node (the bike, or the ghost in watch
/// mode) stays 35 % of the width from the left and 40 % of the height from the bottom, keeps the
/// view inside the level's bounds, and drags the two background layers along more slowly for
/// parallax.
class MXFollow : public engine::Follow {
public:
    /// Share of the window width left of the followed node.
    static constexpr float kHoldFractionX = 0.35f;
    /// Share of the window height below the followed node.
    static constexpr float kHoldFractionY = 0.4f;
    /// Parallax rates of the near background (bg2), horizontally and vertically.
    static constexpr float kNearRateX = 0.25f;
    static constexpr float kNearRateY = 0.0625f;
    /// Parallax rates of the far background (bg3).
    static constexpr float kFarRateX = 0.0625f;
    static constexpr float kFarRateY = 0.03125f;

    /// Follows `followedNode` inside `bounds` (level-layer coordinates; an all-zero rectangle
    /// means no bounds). nullptr when initialisation fails.
    static MXFollow* create(engine::Node* followedNode, const engine::Rect& bounds);
    /// (Re)aims the action, as on entering a pit: the engine follow's clamp range from `bounds`
    /// and the hold point at 35 %/40 % of the window. True on success.
    bool initWithTarget(engine::Node* followedNode, const engine::Rect& bounds) override;
    MXFollow* clone() const override;

    /// Places the layer so the followed node sits at the hold point, its position taken at the
    /// layer's scale (zoom), clamped to the bounds; then moves the background layers.
    void step(float dt) override;
    /// The one placement before the first frame: the engine follow's own step (clamped, the
    /// followed position not scaled, no parallax). Needs the action running on its target.
    void placeView();

    /// The race controller's two parallax layers (retained; either may be null).
    void setBackgroundLayers(engine::Node* near, engine::Node* far);
    engine::Node* getNearBackground() const { return m_nearBackground.get(); }
    engine::Node* getFarBackground() const { return m_farBackground.get(); }

    /// Clamp range of the target's position (left ≤ right, bottom ≤ top).
    float getLeftBoundary() const { return m_leftBoundary; }
    float getRightBoundary() const { return m_rightBoundary; }
    float getBottomBoundary() const { return m_bottomBoundary; }
    float getTopBoundary() const { return m_topBoundary; }
    /// The screen point where the followed node is held, in design units.
    engine::Vec2 getHoldPoint() const { return m_halfScreenSize; }

protected:
    MXFollow() = default;
    ~MXFollow() override = default;

private:
    engine::RefPtr<engine::Node> m_nearBackground;
    engine::RefPtr<engine::Node> m_farBackground;
};
