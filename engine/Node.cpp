#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace engine {

namespace {
// Stamps additions and reorderings so equal z-orders keep the order of arrival.
std::uint64_t g_arrivalCounter = 0;

// Children retained for a walk that may change the child list (a child's enter handling may add
// or remove siblings).
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}
} // namespace

/// One quad of a kept drawing, as a sprite sent it.
struct Node::KeptQuad {
    Texture2D* texture; // held by the sprite that draws it while the drawing is unchanged
    Quad quad;
    BlendFunc blend;
};

Node* Node::create() {
    auto* node = new Node;
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    return autoreleased(node);
}

Node::Node() {
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_actionManager = director->getActionManager();
}

Node::~Node() {
    // Children outlive us only if someone else holds them; they are parentless from now on.
    for (Node* child : m_children) {
        child->setParent(nullptr);
        child->release();
    }
    m_children.clear();
    if (m_userObject != nullptr) {
        m_userObject->release();
    }
}

bool Node::init() {
    return true;
}

// --- Geometry ----------------------------------------------------------------------------------

void Node::setPosition(Vec2 position) {
    if (!(position == m_position)) {
        markDrawingChanged();
    }
    m_position = position;
    m_transformDirty = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (!(anchor == m_anchorPoint)) {
        markDrawingChanged();
    }
    m_anchorPoint = anchor;
    m_transformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setContentSize(Size size) {
    if (!(size == m_contentSize)) {
        markDrawingChanged();
    }
    m_contentSize = size;
    m_transformDirty = true;
}

void Node::setScale(float scale) {
    if (!(scale == m_scaleX && scale == m_scaleY)) {
        markDrawingChanged();
    }
    m_scaleX = m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setScaleX(float scaleX) {
    if (!(scaleX == m_scaleX)) {
        markDrawingChanged();
    }
    m_scaleX = scaleX;
    m_transformDirty = true;
}

void Node::setScaleY(float scaleY) {
    if (!(scaleY == m_scaleY)) {
        markDrawingChanged();
    }
    m_scaleY = scaleY;
    m_transformDirty = true;
}

void Node::setRotation(float degrees) {
    if (!(degrees == m_rotation)) {
        markDrawingChanged();
    }
    m_rotation = degrees;
    m_transformDirty = true;
}

void Node::setVisible(bool visible) {
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    // A hidden subtree is not walked, so its own marks may be stale: the parent's drawing is
    // what changed.
    m_drawingChanged = true;
    if (m_parent != nullptr) {
        m_parent->markDrawingChanged();
    }
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore != m_ignoreAnchorPointForPosition) {
        markDrawingChanged();
    }
    m_ignoreAnchorPointForPosition = ignore;
    m_transformDirty = true;
}

// --- Colour ------------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    if (opacity != m_opacity) {
        markDrawingChanged();
    }
    m_opacity = opacity;
    updateDisplayedColor();
}

void Node::setColor(Color3B color) {
    if (!(color == m_color)) {
        markDrawingChanged();
    }
    m_color = color;
    updateDisplayedColor();
}

std::uint8_t Node::getDisplayedOpacity() const {
    unsigned opacity = m_opacity;
    for (const Node* p = m_parent; p != nullptr && p->m_cascadeOpacity; p = p->m_parent) {
        opacity = opacity * p->m_opacity / 255;
    }
    return std::uint8_t(opacity);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = m_color.r, g = m_color.g, b = m_color.b;
    for (const Node* p = m_parent; p != nullptr && p->m_cascadeColor; p = p->m_parent) {
        r = r * p->m_color.r / 255;
        g = g * p->m_color.g / 255;
        b = b * p->m_color.b / 255;
    }
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
}

// --- Identity ----------------------------------------------------------------------------------

void Node::setZOrder(int z) {
    if (m_parent != nullptr) {
        m_parent->reorderChild(this, z);
    } else {
        m_zOrder = z;
    }
}

void Node::setUserObject(Ref* object) {
    if (object != nullptr) {
        object->retain();
    }
    if (m_userObject != nullptr) {
        m_userObject->release();
    }
    m_userObject = object;
}

// --- Children ----------------------------------------------------------------------------------

void Node::insertChild(Node* child, int zOrder) {
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = ++g_arrivalCounter;
    auto position = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                                     [](int z, const Node* c) { return z < c->m_zOrder; });
    m_children.insert(position, child);
    markDrawingChanged();
}

void Node::addChild(Node* child) {
    if (child != nullptr) {
        addChild(child, child->m_zOrder, child->m_tag);
    }
}

void Node::addChild(Node* child, int zOrder) {
    if (child != nullptr) {
        addChild(child, zOrder, child->m_tag);
    }
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (child == nullptr || child == this) {
        return;
    }
    if (child->m_parent != nullptr) {
        // Adding a node twice would corrupt both trees; report it and leave things as they are.
        log("Node::addChild: the child already has a parent; not added");
        return;
    }
    child->retain();
    child->m_tag = tag;
    child->setParent(this);
    insertChild(child, zOrder);
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = m_children[index];
    // Stage handling first: the child may still look at its parent while it exits.
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The exit handling may have changed our child list: find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->setParent(nullptr);
        child->release();
        markDrawingChanged();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr) {
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        detachChild(std::size_t(it - m_children.begin()), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Careful: exit handlers may remove further children; take them one by one from the back.
    while (!m_children.empty()) {
        detachChild(m_children.size() - 1, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent != nullptr) {
        m_parent->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children) {
        if (child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    m_children.erase(it);
    insertChild(child, zOrder);
}

// --- Stage -------------------------------------------------------------------------------------

void Node::onEnter() {
    m_running = true;
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        if (child->m_parent == this && !child->m_running) {
            child->onEnter();
        }
    }
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        if (child->m_parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        if (child->m_parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    pauseSchedulerAndActions();
    m_running = false;
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (const RefPtr<Node>& child : snapshot(m_children)) {
        child->cleanup();
    }
}

// --- Transforms --------------------------------------------------------------------------------

void Node::rebuildTransform() const {
    if (m_rotation != m_transformRotation) {
        turnTransform();
    }
    const float anchorX = m_anchorPoint.x * m_contentSize.width;
    const float anchorY = m_anchorPoint.y * m_contentSize.height;
    float originX = m_position.x;
    float originY = m_position.y;
    if (m_ignoreAnchorPointForPosition) {
        originX += anchorX;
        originY += anchorY;
    }
    // translate(origin) · rotate · scale · translate(−anchor), multiplied out.
    const float sin = m_rotationSin;
    const float cos = m_rotationCos;
    AffineTransform& transform = m_transform;
    transform.a = cos * m_scaleX;
    transform.b = sin * m_scaleX;
    transform.c = -sin * m_scaleY;
    transform.d = cos * m_scaleY;
    if (anchorX != 0 || anchorY != 0) {
        transform.tx = transform.a * -anchorX + transform.c * -anchorY + originX;
        transform.ty = transform.b * -anchorX + transform.d * -anchorY + originY;
    } else {
        transform.tx = originX;
        transform.ty = originY;
    }
    m_transformDirty = false;
}

void Node::turnTransform() const {
    m_transformRotation = m_rotation;
    if (m_rotation == 0) {
        m_rotationSin = 0;
        m_rotationCos = 1;
        return;
    }
    // Nodes that turn together (a pair of wheels) ask for the same angle one after the other:
    // the last angle's sine and cosine are kept for them.
    thread_local std::uint32_t lastRadiansBits = 0;
    thread_local float lastSin = 0;
    thread_local float lastCos = 1;
    const float radians = -m_rotation * kDegreesToRadians;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(radians);
    if (bits != lastRadiansBits) {
        lastRadiansBits = bits;
        lastSin = std::sin(radians);
        lastCos = std::cos(radians);
    }
    m_rotationSin = lastSin;
    m_rotationCos = lastCos;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform transform = nodeToParentTransform();
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        transform = p->nodeToParentTransform() * transform;
    }
    return transform;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::boundingBox() const {
    return transformRect(Rect(Vec2(), m_contentSize), nodeToParentTransform());
}

bool Node::getClippingRectInWorld(Rect&) const {
    return false;
}

bool Node::isWorldPointInsideAncestorClipping(Vec2 worldPoint) const {
    for (const Node* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        Rect clip;
        if (ancestor->getClippingRectInWorld(clip) && !clip.containsPoint(worldPoint)) {
            return false;
        }
    }
    return true;
}

// --- Drawing -----------------------------------------------------------------------------------

/// Passes a subtree's drawing on to the real renderer and keeps it; anything sent but the
/// quads of the engine's own sprites spoils it.
class Node::DrawingKeeper : public Renderer {
public:
    DrawingKeeper(Renderer& target, std::vector<KeptQuad>& kept) : m_target(target), m_kept(kept) {
        m_kept.clear();
    }

    bool spoiled() const { return m_spoiled || m_quadCalls != m_spriteQuads; }
    void noteOwnDraw(bool sentQuad) {
        m_ownDraw = true;
        if (sentQuad) {
            ++m_spriteQuads;
        }
    }
    /// Clears the own-draw mark before a node's `draw`; afterwards `ownDraw` says whether it
    /// came through one of the engine's own draws.
    void expectDraw() { m_ownDraw = false; }
    bool ownDraw() const { return m_ownDraw; }
    void spoil() { m_spoiled = true; }

    void beginFrame(Size designSize, Color4F clear) override {
        m_spoiled = true;
        m_target.beginFrame(designSize, clear);
    }
    void beginPartialFrame(Size designSize, Color4F clear, const Rect& changed) override {
        m_spoiled = true;
        m_target.beginPartialFrame(designSize, clear, changed);
    }
    void drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                   BlendFunc blend) override {
        // Sprites send their quads one at a time.
        ++m_quadCalls;
        if (count == 1) {
            m_kept.push_back({texture, quads[0], blend});
        } else {
            m_spoiled = true;
        }
        m_target.drawQuads(texture, quads, count, blend);
    }
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend) override {
        m_spoiled = true;
        m_target.drawTriangleStrip(texture, vertices, count, blend);
    }
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend, const AffineTransform& transform) override {
        m_spoiled = true;
        m_target.drawTriangleStrip(texture, vertices, count, blend, transform);
    }
    void pushScissor(const Rect& designRect) override {
        m_spoiled = true;
        m_target.pushScissor(designRect);
    }
    void popScissor() override {
        m_spoiled = true;
        m_target.popScissor();
    }
    void endFrame() override {
        m_spoiled = true;
        m_target.endFrame();
    }
    [[nodiscard]] bool readPixels(int& width, int& height,
                                  std::vector<std::uint8_t>& rgba) override {
        m_spoiled = true;
        return m_target.readPixels(width, height, rgba);
    }
    void invalidateDeviceObjects() override {
        m_spoiled = true;
        m_target.invalidateDeviceObjects();
    }
    bool drawsPixels() const override { return m_target.drawsPixels(); }

private:
    Renderer& m_target;
    std::vector<KeptQuad>& m_kept;
    std::size_t m_quadCalls = 0;
    std::size_t m_spriteQuads = 0;
    bool m_ownDraw = false;
    bool m_spoiled = false;
};

Node::DrawingKeeper* Node::s_keeper = nullptr;

void Node::noteOwnDrawWhileKeeping(bool sentQuad) {
    s_keeper->noteOwnDraw(sentQuad);
}

void Node::drawsByItself() {
    if (s_keeper != nullptr) {
        s_keeper->spoil();
    }
}

namespace {
// Kept drawings are reused only under the very same transform, bit for bit.
bool sameBits(const AffineTransform& x, const AffineTransform& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}
} // namespace

[[gnu::always_inline]] inline void Node::sendKeptDrawing(Renderer& renderer) {
    for (const KeptQuad& kept : m_keptQuads) {
        renderer.drawQuads(kept.texture, &kept.quad, 1, kept.blend);
    }
    m_sentKept = true;
}

// Inlined into visitChildrenAndSelf: the node's own drawing, checked for being the engine's own
// while a drawing is kept.
[[gnu::always_inline]] inline void Node::drawSelf(Renderer& renderer,
                                                  const AffineTransform& transform) {
    if (s_keeper == nullptr) [[likely]] {
        draw(renderer, transform);
    } else {
        DrawingKeeper* keeper = s_keeper;
        keeper->expectDraw();
        draw(renderer, transform);
        if (!keeper->ownDraw()) {
            keeper->spoil();
        }
    }
}

namespace {
// The classes of the engine that are visited by Node::visit itself (not one of their own).
bool visitedByNode(const std::type_info& type) {
    for (const std::type_info* plain :
         {&typeid(Node), &typeid(Scene), &typeid(Layer), &typeid(Label), &typeid(Menu),
          &typeid(MenuItemSprite), &typeid(MenuItemImage), &typeid(MenuItemLabel)}) {
        if (type == *plain) {
            return true;
        }
    }
    return false;
}
} // namespace

Node::WalkKind Node::walkKindOf(const Node& node) {
    const std::type_info& type = typeid(node);
    if (type == typeid(Sprite)) {
        return WalkKind::Sprite;
    }
    return visitedByNode(type) ? WalkKind::Plain : WalkKind::Other;
}

// Inlined into the walk: a child of one of the engine's own classes that sends its kept drawing
// (the HUD) does so right here, and a plain engine sprite without children (most of the moving
// parts of a race) is drawn right here, inlined, without the calls through the child's vtable
// that `visit` and `draw` take. Either does just what `visit` would.
[[gnu::always_inline]] inline void Node::visitChild(Node* child, Renderer& renderer,
                                                    const AffineTransform& transform) {
    if (child->m_walkKind == WalkKind::Unknown) [[unlikely]] {
        child->m_walkKind = walkKindOf(*child);
    }
    if (child->m_walkKind == WalkKind::Other) {
        child->visit(renderer, transform);
        return;
    }
    if (!child->m_children.empty() || child->m_walkKind != WalkKind::Sprite) {
        if (!child->m_drawingChanged && child->m_keepState == KeepState::Kept &&
            s_keeper == nullptr && sameBits(child->m_keptParentTransform, transform) &&
            !child->parentCascades()) {
            child->sendKeptDrawing(renderer);
        } else {
            child->visit(renderer, transform);
        }
        return;
    }
    if (child->m_drawingChanged) {
        child->m_keepState = KeepState::Changed;
        child->m_sentKept = false;
    } else if (child->visitUnchanged(renderer, transform)) {
        return;
    }
    // Sprite's own draw notes itself to a keeper, so no check of it is needed here.
    static_cast<Sprite*>(child)->drawQuad(renderer, transform * child->localTransform());
    child->m_drawingChanged = false;
}

// Inlined into visit: it runs for every node drawn afresh, every frame.
[[gnu::always_inline]] inline void
Node::visitChildrenAndSelf(Renderer& renderer, const AffineTransform& parentTransform) {
    const AffineTransform transform = parentTransform * localTransform();
    if (m_children.empty()) {
        drawSelf(renderer, transform);
        return;
    }
    std::size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        // Hidden subtrees are skipped here, without the call.
        if (m_children[i]->m_visible) {
            visitChild(m_children[i], renderer, transform);
        }
    }
    drawSelf(renderer, transform);
    for (; i < m_children.size(); ++i) {
        if (m_children[i]->m_visible) {
            visitChild(m_children[i], renderer, transform);
        }
    }
}

// Inlined into visit: an unchanged node either moves with its parent (drawn afresh, most of them)
// or sends its kept drawing (the HUD), both without a further call.
[[gnu::always_inline]] inline bool Node::visitUnchanged(Renderer& renderer,
                                                        const AffineTransform& parentTransform) {
    m_sentKept = false;
    // Inside a drawing being kept, everything goes into that one.
    if (s_keeper != nullptr) {
        return false;
    }
    if (m_keepState == KeepState::Changed) {
        m_keepState = KeepState::Seen;
        m_keptParentTransform = parentTransform;
        return false;
    }
    if (!sameBits(m_keptParentTransform, parentTransform)) {
        m_keptParentTransform = parentTransform;
        if (m_keepState == KeepState::Kept) {
            m_keepState = KeepState::Seen;
        }
        return false;
    }
    // Under a cascading parent the colours drawn depend on nodes above this one. (Checked only
    // here: most unchanged nodes move with their parent and are done above.)
    if (m_keepState == KeepState::Unkeeping || parentCascades()) {
        return false;
    }
    if (m_keepState == KeepState::Kept) [[likely]] {
        sendKeptDrawing(renderer);
        return true;
    }
    keepDrawing(renderer, parentTransform);
    return true;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!m_visible) {
        return;
    }
    if (m_drawingChanged) {
        m_keepState = KeepState::Changed;
        m_sentKept = false;
    } else if (visitUnchanged(renderer, parentTransform)) {
        return;
    }
    visitChildrenAndSelf(renderer, parentTransform);
    m_drawingChanged = false;
}

void Node::keepDrawing(Renderer& renderer, const AffineTransform& parentTransform) {
    bool spoiled = false;
    {
        DrawingKeeper keeper(renderer, m_keptQuads);
        s_keeper = &keeper;
        visitChildrenAndSelf(keeper, parentTransform);
        s_keeper = nullptr;
        spoiled = keeper.spoiled();
    }
    m_keepState = spoiled ? KeepState::Unkeeping : KeepState::Kept;
    if (spoiled) {
        m_keptQuads.clear();
    }
    m_drawingChanged = false;
}

bool Node::sentKeptDrawing() const {
    return m_sentKept;
}

void Node::visit() {
    visit(Renderer::current(), AffineTransform::identity());
}

void Node::draw(Renderer&, const AffineTransform&) {
    noteOwnDraw(false);
}

// --- Callbacks ---------------------------------------------------------------------------------

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == m_scheduler) {
        return;
    }
    unscheduleAllSelectors();
    m_scheduler = scheduler;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == m_actionManager) {
        return;
    }
    stopAllActions();
    m_actionManager = manager;
}

void Node::scheduleUpdateWithPriority(int priority) {
    m_scheduler->scheduleUpdate(this, schedule_selector(&Node::update), priority, !m_running);
}

void Node::unscheduleUpdate() {
    m_scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0, kRepeatForever, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kRepeatForever, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    m_scheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    m_scheduler->unscheduleSelector(selector, this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    m_scheduler->schedule(std::move(callback), this, key, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    m_scheduler->unschedule(key, this);
}

void Node::unscheduleAllSelectors() {
    m_scheduler->unscheduleAllForTarget(this);
}

// --- Actions -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        return nullptr;
    }
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) {
    m_actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    m_actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActions() {
    m_actionManager->removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
    return m_actionManager->getActionByTag(tag, const_cast<Node*>(this));
}

std::size_t Node::numberOfRunningActions() const {
    return m_actionManager->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::pauseSchedulerAndActions() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
}

void Node::placeAsFullWindow() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

} // namespace engine
