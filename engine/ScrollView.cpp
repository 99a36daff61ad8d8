/*
 * Scrolls by moving a container child, while drawing and new touches are confined to the view
 * rectangle. A claimed finger drags the container; lifting it starts a glide timer or sends the
 * content back into range. Timed scrolls run as a move action on the container, with a second
 * timer that tells the delegate about progress. Drags, glides and jumps go through
 * setContentOffset, so clamping and notification happen in one place. The touch handlers share
 * m_touch, m_dragging and m_touchMoved, which also tell both timers when a finger has taken over.
 */
#include "engine/ScrollView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"

#include <cmath>

namespace engine {

namespace {
// Tag of the container's move while the offset is animated.
constexpr int kScrollAnimationTag = 0x5C011;
// Share of the glide kept per 1/60 s after a drag ends.
constexpr float kGlideDecay = 0.95f;
// Below this step (points per 1/60 s) the glide stops.
constexpr float kGlideStopSpeed = 1.0f;
// A finger that rested this many frames before lifting throws nothing.
constexpr std::uint64_t kGlideRestFrames = 3;
const std::string kGlideKey = "ScrollView::glide";
const std::string kAnimationKey = "ScrollView::animation";

// One axis of a clamp into [low, high]. When the content is smaller than the view (low > high)
// it rests at its start: `start` picks which end that is.
float clampAxis(float value, float low, float high, float start) {
    if (low > high) {
        return start;
    }
    return std::fmin(std::fmax(value, low), high);
}
} // namespace

ScrollViewDelegate::~ScrollViewDelegate() = default;
void ScrollViewDelegate::scrollViewDidScroll(ScrollView*) {}
void ScrollViewDelegate::scrollViewDidZoom(ScrollView*) {}

ScrollView* ScrollView::create() {
    auto* view = new ScrollView;
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    return autoreleased(view);
}

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView;
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    return autoreleased(view);
}

ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

// The view size is the window looked through, while the node's own content size follows the
// container. A null container is replaced by a new layer. The delegate is reset here, so set it
// after initialization.
bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Layer::init()) {
        return false;
    }
    setContainer(container != nullptr ? container : Layer::create());
    setViewSize(viewSize);
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    m_direction = ScrollViewDirection::Both;
    m_bounceable = true;
    m_clippingToBounds = true;
    markDrawingChanged();
    m_delegate = nullptr;
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (container == nullptr || container == m_container) {
        return;
    }
    if (m_container != nullptr) {
        removeChild(m_container, true);
    }
    m_container = container;
    // The offset is where the container's bottom-left corner sits.
    m_container->setIgnoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Vec2(0, 0));
    addChild(m_container);
    // Calls the Node version, because this class's setContentSize would write the size back to the
    // container.
    Node::setContentSize(m_container->getContentSize());
}

void ScrollView::setContentSize(Size size) {
    if (m_container != nullptr) {
        m_container->setContentSize(size);
    }
    Node::setContentSize(size);
}

// The current offset stays as it is; the new bounds count from the next clamp on.
void ScrollView::setViewSize(Size size) {
    m_viewSize = size;
}

Vec2 ScrollView::getContentOffset() const {
    return m_container != nullptr ? m_container->getPosition() : Vec2();
}

Vec2 ScrollView::maxContainerOffset() const {
    return {0, 0};
}

// Lowest offset, at which the content's right and top edges meet those of the view. Content 500
// wide at scale 2 in a view 200 wide gives 200 - 1000 = -800. A positive result means the scaled
// content is smaller than the view.
Vec2 ScrollView::minContainerOffset() const {
    if (m_container == nullptr) {
        return {0, 0};
    }
    const Size size = m_container->getContentSize();
    return {m_viewSize.width - size.width * m_container->getScaleX(),
            m_viewSize.height - size.height * m_container->getScaleY()};
}

// With a view 200 high, content 500 high has the range -300 to 0, so -350 becomes -300. Content
// 100 high has low = 100 above high = 0 and rests at y = 100, against the top edge.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 low = minContainerOffset(), high = maxContainerOffset();
    // Short content rests at its left and at its top.
    return {clampAxis(offset.x, low.x, high.x, high.x), clampAxis(offset.y, low.y, high.y, low.y)};
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (m_container == nullptr) {
        return;
    }
    // A bounceable view may be moved past its edges; relocateContainer brings it back later.
    if (!m_bounceable) {
        offset = clampOffset(offset);
    }
    m_container->setPosition(offset);
    didScroll();
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration) {
    // An earlier move has to end first, or two moves would set the container's position at once.
    stopAnimatedScroll();
    if (m_container == nullptr) {
        return;
    }
    // Written as a negation so that a NaN duration also takes the immediate path, like zero and
    // negative ones.
    if (!(duration > 0)) {
        setContentOffset(offset, false);
        return;
    }
    if (!m_bounceable) {
        offset = clampOffset(offset);
    }
    Action* move = MoveTo::create(duration, offset);
    move->setTag(kScrollAnimationTag);
    m_container->runAction(move);
    m_animating = true;
    schedule([this](float dt) { performedAnimatedScroll(dt); }, kAnimationKey);
}

void ScrollView::performedAnimatedScroll(float) {
    if (m_dragging && m_touchMoved) {
        stopAnimatedScroll();
        return;
    }
    // The action manager has stepped the move earlier in this frame: report where it is.
    const bool finished = m_container->getActionByTag(kScrollAnimationTag) == nullptr;
    // The move is gone from the container, so the timer stops too, but the delegate still hears of
    // the final position below.
    if (finished) {
        stopAnimatedScroll();
    }
    didScroll();
}

// The flag makes repeated calls harmless, and the action and its reporting timer are dropped
// together.
void ScrollView::stopAnimatedScroll() {
    if (!m_animating) {
        return;
    }
    m_animating = false;
    if (m_container != nullptr) {
        m_container->stopActionByTag(kScrollAnimationTag);
    }
    unschedule(kAnimationKey);
}

void ScrollView::didScroll() {
    if (m_delegate != nullptr) {
        m_delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::relocateContainer(bool animated) {
    const Vec2 offset = getContentOffset();
    const Vec2 target = clampOffset(offset);
    // Content already in range starts no animation and causes no delegate call.
    if (!(target == offset)) {
        setContentOffset(target, animated);
    }
}

// One glide step: move by the last distance, then shrink it. The exponent ties the decay to
// elapsed time: 0.95 is kept after 1/60 s, 0.9025 after 1/30 s. At 60 steps per second a throw of
// 20 points drops below the stop speed after 59 steps.
void ScrollView::deaccelerateScrolling(float dt) {
    if (m_dragging) {
        unschedule(kGlideKey);
        return;
    }
    const Vec2 offset = getContentOffset() + m_scrollDistance;
    setContentOffset(offset, false);
    m_scrollDistance = m_scrollDistance * std::pow(kGlideDecay, dt * 60);
    const Vec2 now = getContentOffset();
    // Only a bounceable view can get outside, as setContentOffset clamps the others; the glide
    // then ends at once and the animated return takes over.
    const bool outside = !(clampOffset(now) == now);
    if (m_scrollDistance.length() <= kGlideStopSpeed || outside) {
        unschedule(kGlideKey);
        relocateContainer(true);
    }
}

Rect ScrollView::getViewRect() const {
    return transformRect(Rect(Vec2(), m_viewSize), nodeToWorldTransform());
}

bool ScrollView::getClippingRectInWorld(Rect& rect) const {
    if (!m_clippingToBounds) {
        return false;
    }
    rect = getViewRect();
    return true;
}

// The node's bounding box is in its parent's space, hence the parent's transform. This tests
// overlap with the view only, not visibility flags.
bool ScrollView::isNodeVisible(const Node* node) const {
    if (node == nullptr) {
        return false;
    }
    const Node* parent = node->getParent();
    const AffineTransform toWorld =
        parent != nullptr ? parent->nodeToWorldTransform() : AffineTransform::identity();
    return getViewRect().intersectsRect(transformRect(node->boundingBox(), toWorld));
}

void ScrollView::registerWithTouchDispatcher() {
    TouchDispatcher::getInstance()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // One finger at a time: while m_touch is set, further touches are refused.
    if (!m_visible || !m_running || m_touch != nullptr) {
        return false;
    }
    // m_visible covers this node alone, so a hidden ancestor has to be looked for separately.
    for (const Node* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    const Vec2 location = touch->getLocation();
    if (!getViewRect().containsPoint(location) || !isWorldPointInsideAncestorClipping(location)) {
        return false;
    }
    m_touch = touch;
    m_touchPoint = convertToNodeSpace(location);
    m_touchMoved = false;
    m_dragging = true;
    m_scrollDistance = Vec2();
    // Touching the view catches a running glide. An animated scroll goes on until the finger has
    // really dragged.
    unschedule(kGlideKey);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touch != m_touch) {
        return;
    }
    const Vec2 location = touch->getLocation();
    const Vec2 point = convertToNodeSpace(location);
    if (!m_touchMoved) {
        // Small tremors of a tap are not a drag; the threshold is a distance on the glass.
        const Vec2 worldMove = location - convertToWorldSpace(m_touchPoint);
        const Director* director = Director::getInstance();
        const float pixels = worldMove.length() * director->getContentScaleFactor();
        const float dpi = director->getDpi() > 0 ? director->getDpi() : 160.0f;
        if (pixels / dpi < kDragThresholdInches) {
            return;
        }
        m_touchMoved = true;
        stopAnimatedScroll();
    }
    // The first accepted move spans the whole way since the touch began, so the content catches up
    // with the finger. Both points are in this node's space, which moving the container does not
    // change.
    Vec2 move = point - m_touchPoint;
    m_touchPoint = point;
    if (m_direction == ScrollViewDirection::Horizontal) {
        move.y = 0;
    } else if (m_direction == ScrollViewDirection::Vertical) {
        move.x = 0;
    }
    // The latest step alone becomes the glide's starting distance.
    m_scrollDistance = move;
    m_lastMoveFrame = Director::getInstance()->getTotalFrames();
    setContentOffset(getContentOffset() + move, false);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch != m_touch) {
        return;
    }
    m_touch = nullptr;
    m_dragging = false;
    if (!m_touchMoved) {
        return;
    }
    // If the last move came in frame 100, lifting in frame 103 still glides, while in frame 104
    // the content only returns into range.
    if (Director::getInstance()->getTotalFrames() > m_lastMoveFrame + kGlideRestFrames) {
        relocateContainer(true);
    } else {
        schedule([this](float dt) { deaccelerateScrolling(dt); }, kGlideKey);
    }
}

// A cancelled drag never glides; it just settles within bounds.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch != m_touch) {
        return;
    }
    m_touch = nullptr;
    m_dragging = false;
    relocateContainer(true);
}

void ScrollView::onExit() {
    // The dispatcher forgets our claim when we unregister: forget the finger too.
    m_touch = nullptr;
    m_dragging = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!m_visible) {
        return;
    }
    if (!m_clippingToBounds) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    // The scissor needs this node's full transform, but Layer::visit still gets the parent's, or
    // the node's own transform would count twice. The early returns come before the push, so
    // pushes and pops stay paired.
    const AffineTransform transform = parentTransform * nodeToParentTransform();
    renderer.pushScissor(transformRect(Rect(Vec2(), m_viewSize), transform));
    Layer::visit(renderer, parentTransform);
    renderer.popScissor();
}

} // namespace engine
