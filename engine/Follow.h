#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace engine {

/// Keeps a followed node at a fixed point of the screen by moving the node the action runs on
/// (usually the layer that contains the followed node), optionally keeping that layer's position
/// inside a boundary so the view never shows anything outside the boundary rectangle. The state is
/// protected and `step` virtual so a game can adapt the rule (hold point, zoom, parallax).
class Follow : public Action {
public:
    /// Follows `followedNode`; a zero `boundary` means no boundary. nullptr when followedNode is
    /// null.
    static Follow* create(Node* followedNode, const Rect& boundary = Rect());
    /// (Re)aims the action: remembers the followed node (retained), takes the window size and
    /// computes the clamp range of the target's position from `boundary` (in the target's parent
    /// coordinates). The hold point is the middle of the window. True on success.
    virtual bool initWithTarget(Node* followedNode, const Rect& boundary = Rect());
    Follow* clone() const override;
    /// Places the target so the followed node sits at the hold point, clamped to the boundary.
    void step(float dt) override;
    /// Done once the followed node has left the stage.
    bool isDone() const override;
    void stop() override;

    Node* getFollowedNode() const { return m_followedNode; }
    bool isBoundarySet() const { return m_boundarySet; }
    void setBoundarySet(bool value) { m_boundarySet = value; }

protected:
    ~Follow() override;

    Node* m_followedNode = nullptr; // retained
    bool m_boundarySet = false;
    /// The boundary is no larger than the window: the target does not move at all.
    bool m_boundaryFullyCovered = false;
    /// Window size in design units when the action was aimed.
    Size m_fullScreenSize;
    /// Screen point where the followed node is held, in design units.
    Vec2 m_halfScreenSize;
    /// Clamp range of the target's position.
    float m_leftBoundary = 0;
    float m_rightBoundary = 0;
    float m_topBoundary = 0;
    float m_bottomBoundary = 0;
    /// The boundary given to initWithTarget.
    Rect m_worldRect;
};

} // namespace engine
