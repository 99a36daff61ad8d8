#pragma once

#include "engine/Layer.h"

namespace engine {

class ScrollView;

/// Which ways a scroll view's content moves.
enum class ScrollViewDirection : std::uint8_t { Horizontal, Vertical, Both };

/// Hears about a scroll view's movements; both operations do nothing by default.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate();
    /// The content offset changed (by a drag, an animation or a call).
    virtual void scrollViewDidScroll(ScrollView* view);
    /// The content's scale changed.
    virtual void scrollViewDidZoom(ScrollView* view);
};

/// A window of `viewSize` points onto a larger container node that the finger drags around.
/// The scroll view's origin is the view's bottom-left corner; the content offset is where the
/// container's origin sits in the view's coordinates, so offsets run from the minimum
/// (view size − container size × scale, the far end showing) up to (0, 0) (the container's
/// bottom-left corner at the view's). Drawing is clipped to the view.
///
/// Touches: a targeted handler (priority 0 unless set, not swallowing) that claims a touch going
/// down inside the view; once the finger has moved more than a small distance (in inches of the
/// screen) the content follows it along the allowed direction; lifted while moving, the content
/// glides on and slows down, then — with bounce on — springs back inside the limits. Without bounce
/// the offset always stays inside. The touch operations are virtual: views with their own gestures
/// (paged views) replace them.
///
/// The scroll view's content size is the container's.
class ScrollView : public Layer {
public:
    /// A view of 200 × 200 points over a new empty container.
    static ScrollView* create();
    /// A view over a container; nullptr container: a new empty layer.
    static ScrollView* create(Size viewSize, Node* container = nullptr);

    bool init() override;
    virtual bool initWithViewSize(Size viewSize, Node* container = nullptr);

    // --- Content -------------------------------------------------------------------------------

    /// Replaces the container (the old one is removed with clean-up).
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    /// The scrolled area: sets the container's content size.
    void setContentSize(Size size) override;
    /// Points.
    virtual void setViewSize(Size size);
    Size getViewSize() const { return m_viewSize; }
    virtual void setDirection(ScrollViewDirection direction) { m_direction = direction; }
    ScrollViewDirection getDirection() const { return m_direction; }

    // --- Offset --------------------------------------------------------------------------------

    /// Moves the content at once, or over kBounceDuration when animated. Without bounce the
    /// offset is kept between the minimum and maximum offsets.
    void setContentOffset(Vec2 offset, bool animated = false);
    /// Moves the content over `duration` seconds (at once when the duration is 0 or less).
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 getContentOffset() const;
    /// The offsets that show the far end and the start of the content.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    /// True while an offset animation runs.
    bool isAnimating() const { return m_animating; }

    // --- Behaviour -----------------------------------------------------------------------------

    /// With bounce the content may be dragged past its ends and springs back; on by default.
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    /// Clipping to the view; on by default.
    void setClippingToBounds(bool clipping) {
        if (clipping != m_clippingToBounds) {
            markDrawingChanged();
        }
        m_clippingToBounds = clipping;
    }
    bool isClippingToBounds() const { return m_clippingToBounds; }
    /// Not owned.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    /// True while a finger drags the content.
    bool isDragging() const { return m_dragging; }
    /// True once the current (or last) touch moved far enough to count as a drag.
    bool isTouchMoved() const { return m_touchMoved; }
    /// True when any part of the node's bounding box shows in the view.
    bool isNodeVisible(const Node* node) const;
    /// The view rectangle in world coordinates.
    Rect getViewRect() const;
    /// The view rectangle while clipping is on.
    bool getClippingRectInWorld(Rect& rect) const override;

    // --- Touch ---------------------------------------------------------------------------------

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onExit() override;

    /// Seconds of the animated offset changes and of the spring back.
    static constexpr float kBounceDuration = 0.15f;
    /// How far a finger must move before the content follows, in inches of the screen.
    static constexpr float kDragThresholdInches = 7.0f / 160.0f;

protected:
    ScrollView() = default;
    ~ScrollView() override;

    /// Tells the delegate (and subclasses) that the offset changed.
    virtual void didScroll();
    /// Springs the content back inside the limits.
    void relocateContainer(bool animated);
    /// Per frame while the content glides after a drag.
    void deaccelerateScrolling(float dt);
    /// Per frame while an offset animation runs.
    void performedAnimatedScroll(float dt);
    void stopAnimatedScroll();
    /// A point in the scroll view's coordinates, clamped to the limits when bounce is off.
    Vec2 clampOffset(Vec2 offset) const;

    Node* m_container = nullptr; // child
    Size m_viewSize;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_bounceable = true;
    bool m_clippingToBounds = true;
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_animating = false;
    Touch* m_touch = nullptr; // the finger being followed (the dispatcher keeps it alive)
    Vec2 m_touchPoint;        // last point of that finger, in the scroll view's coordinates
    Vec2 m_scrollDistance;    // movement of the last drag step, points
    std::uint64_t m_lastMoveFrame = 0;
};

} // namespace engine
