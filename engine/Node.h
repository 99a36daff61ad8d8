#pragma once

#include "engine/Callbacks.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class Renderer;
class Scheduler;

/// Tag of a node or action that has none.
constexpr int kNodeTagInvalid = -1;

/// Base of everything in the scene graph: a transform, children ordered by z-order then by order
/// of addition, stage handling (enter/exit), scheduled callbacks and actions.
///
/// Transform to the parent: translate(position) · rotate(−rotation) · scale · translate(−anchor
/// in points). With `setIgnoreAnchorPointForPosition(true)` (layers and scenes) the position is
/// where the local origin sits and the anchor is only the pivot of scale and rotation:
/// translate(position + anchor) · rotate(−rotation) · scale · translate(−anchor).
class Node : public Ref {
public:
    /// A new, initialised, autoreleased node.
    static Node* create();
    /// Initialisation hook of the factories; true on success.
    virtual bool init();

    // --- Geometry ------------------------------------------------------------------------------

    /// Position in the parent's coordinates, in points.
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    /// Anchor point as a fraction of the content size ((0, 0) bottom-left, (1, 1) top-right).
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return m_anchorPoint; }
    /// The anchor point in points of the node's own coordinates.
    Vec2 getAnchorPointInPoints() const;

    /// Size of the node's own drawing in points (untransformed).
    virtual void setContentSize(Size size);
    Size getContentSize() const { return m_contentSize; }

    /// Scale factors; negative values mirror.
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// The x scale (the y scale may differ; read getScaleY for it).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    /// Rotation in degrees, clockwise positive.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    /// Invisible nodes and their children are not drawn (they still run callbacks and actions).
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    /// See the class comment: true for layers and scenes.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    // --- Colour and opacity --------------------------------------------------------------------

    /// Opacity 0 (transparent) to 255; nodes that draw use it, plain nodes only store it.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return m_opacity; }
    /// Tint multiplied into the node's drawing.
    virtual void setColor(Color3B color);
    Color3B getColor() const { return m_color; }
    /// When enabled, this node's opacity multiplies into the opacity its children draw with.
    void setCascadeOpacityEnabled(bool enabled) {
        if (enabled != m_cascadeOpacity) {
            m_cascadeOpacity = enabled;
            markDrawingChanged();
        }
    }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    /// When enabled, this node's colour multiplies into the colour its children draw with.
    void setCascadeColorEnabled(bool enabled) {
        if (enabled != m_cascadeColor) {
            m_cascadeColor = enabled;
            markDrawingChanged();
        }
    }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    /// Opacity the node draws with: its own times its cascading ancestors'.
    std::uint8_t getDisplayedOpacity() const;
    /// Colour the node draws with: its own times its cascading ancestors'.
    Color3B getDisplayedColor() const;

    // --- Identity ------------------------------------------------------------------------------

    /// Position among the siblings: lower z draws first; negative z draws before the parent.
    virtual void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    /// Free pointer for the game (not owned).
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    /// Reference-counted object kept with the node (retained).
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // --- Children ------------------------------------------------------------------------------

    /// Adds a child (retained) with its own z-order and tag. A child that already has a parent
    /// is refused.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    /// Removes a child; with `cleanup` its callbacks and actions are dropped too.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    /// First child with the tag, or nullptr.
    Node* getChildByTag(int tag) const;
    /// Children in drawing order (z-order, then order of addition).
    const std::vector<Node*>& getChildren() const { return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    /// Moves a child to another z-order; it goes after the siblings already there.
    virtual void reorderChild(Node* child, int zOrder);
    /// Order of the last addition or reordering; breaks ties of equal z-order.
    std::uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    // --- Stage ---------------------------------------------------------------------------------

    /// The node comes on the stage: callbacks and actions resume. Overrides call the base.
    virtual void onEnter();
    /// The transition that brought the node on the stage has finished.
    virtual void onEnterTransitionDidFinish();
    /// The node leaves the stage: callbacks and actions pause. Overrides call the base.
    virtual void onExit();
    /// A transition that takes the node off the stage starts.
    virtual void onExitTransitionDidStart();
    /// Drops the node's callbacks and actions, and its children's.
    virtual void cleanup();
    /// True while the node is on the stage.
    bool isRunning() const { return m_running; }

    // --- Transforms ----------------------------------------------------------------------------

    /// Node coordinates to the parent's (kept until the geometry changes).
    AffineTransform nodeToParentTransform() const { return localTransform(); }
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    /// Node coordinates to world (the root's) coordinates.
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// As above, with node points relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    /// The content rectangle in the parent's coordinates.
    Rect boundingBox() const;
    /// Where this node clips its children's drawing, in world coordinates; false when it does
    /// not clip (scroll and table views do).
    virtual bool getClippingRectInWorld(Rect& rect) const;
    /// False when a world point lies outside the visible window of a clipping ancestor: a touch
    /// there is on an invisible, clipped-away part of this node and must not reach it.
    bool isWorldPointInsideAncestorClipping(Vec2 worldPoint) const;
    Rect getBoundingBox() const { return boundingBox(); }

    // --- Drawing -------------------------------------------------------------------------------

    /// Draws the node and its children: negative-z children, then the node, then the rest.
    /// Drawing must not change the tree.
    ///
    /// A subtree whose drawing has not changed since the last frame, under the very same parent
    /// transform, sends the quads it sent then without being walked again (the HUD of a race):
    /// every setter that changes what a node draws tells its ancestors so (see
    /// `markDrawingChanged`). Only subtrees drawn by plain nodes and sprites are kept that way;
    /// one with a node of its own drawing (a `draw` override, or anything sent to the renderer
    /// other than a sprite's quad) is walked every frame. An override of `visit` that decides
    /// what to draw from anything but the node's setters calls `drawsByItself` (ScrollView's
    /// clipping is found out through its scissor). Children of the engine's own classes that
    /// keep `visit` as it is here are visited by their parent's walk directly: a plain sprite
    /// without children is drawn there, and a kept drawing is sent from there.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    /// Visits with the current renderer from the identity transform.
    void visit();
    /// True when the last visit sent this subtree's kept drawing instead of walking it.
    bool sentKeptDrawing() const;
    /// The node's own drawing; `transform` maps its coordinates to world coordinates.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    // --- Callbacks -----------------------------------------------------------------------------

    /// Calls `update(dt)` every frame, before the interval timers.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    /// Lower priorities run first; equal priorities in order of scheduling.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// Per-frame hook; dt in seconds.
    virtual void update(float dt);

    /// Timer on a member of this node: every frame (interval 0) or every `interval` seconds,
    /// `repeat` + 1 times (kRepeatForever) after `delay` seconds. Scheduling the same member again
    /// only changes its interval.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    /// One call after `delay` seconds (0: on the next frame).
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    /// Timer on a function, named by `key` for unscheduling.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = ~0u, float delay = 0);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    /// Drops every timer and the per-frame update of this node (not its children's).
    void unscheduleAllSelectors();

    // --- Actions -------------------------------------------------------------------------------

    /// Starts an action on this node (retained until it ends); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    /// First running action with the tag, or nullptr.
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;
    std::size_t getNumberOfRunningActions() const { return numberOfRunningActions(); }

    /// Suspends / resumes this node's callbacks and actions (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    /// The scheduler and action manager this node uses (the director's unless set).
    Scheduler* getScheduler() const { return m_scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return m_actionManager; }
    void setActionManager(ActionManager* manager);

protected:
    Node();
    ~Node() override;

    /// Places a full-window root (layers and scenes): the position is where the local origin
    /// sits, the middle is only the pivot of scale and rotation, and the content size is the
    /// window's in design units.
    void placeAsFullWindow();
    /// Called after opacity or colour changed, for nodes that cache vertex colours.
    virtual void updateDisplayedColor() {}
    /// What this node draws has changed: its kept drawing, and every ancestor's, is made afresh
    /// on the next visit. The setters call it; a subclass that changes its drawing by writing
    /// members directly calls it too.
    void markDrawingChanged() {
        for (Node* node = this; node != nullptr && !node->m_drawingChanged; node = node->m_parent) {
            node->m_drawingChanged = true;
        }
    }
    /// Called by the engine's own `draw` implementations (Node's and Sprite's) while a drawing is
    /// being kept: `sentQuad` when the call sent the sprite's one quad. A `draw` that does not
    /// come here, or sends more than that, keeps its subtree from being kept.
    static void noteOwnDraw(bool sentQuad) {
        if (s_keeper != nullptr) {
            noteOwnDrawWhileKeeping(sentQuad);
        }
    }
    /// Called by a `visit` override that draws from state the setters do not cover: the subtree
    /// it is in is drawn afresh every frame.
    static void drawsByItself();

    /// True when the parent cascades its opacity or colour into this node's drawing.
    bool parentCascades() const {
        return m_parent != nullptr && (m_parent->m_cascadeOpacity || m_parent->m_cascadeColor);
    }
    void setParent(Node* parent) { m_parent = parent; }
    /// Removes the child at an index with the stage handling of removeChild.
    void detachChild(std::size_t index, bool cleanup);
    /// Inserts a child at its place for a z-order (after equal z-orders) and stamps its arrival.
    void insertChild(Node* child, int zOrder);
    /// Drops the kept transform to the parent; geometry setters call it, and so must any
    /// subclass that writes the geometry members directly.
    void setTransformDirty() {
        m_transformDirty = true;
        markDrawingChanged();
    }

    // The members are laid out for the walk of a frame, which reaches most nodes after the
    // physics has pushed them out of the nearest caches: what a visit reads of a node drawn
    // afresh (geometry, flags, z-order, parent, children, the transform to the parent) fills the
    // first 128 bytes of the object (two or three cache lines, as the allocation falls), the
    // parent transform an unchanged node compares comes next, and what a frame does not read
    // comes last.
    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;

private:
    struct KeptQuad;
    class DrawingKeeper;
    enum class KeepState : std::uint8_t {
        Changed,  // drawn afresh on the last visit
        Seen,     // unchanged once: kept on the next visit under the same parent transform
        Kept,     // m_keptQuads are what the subtree draws under m_keptParentTransform
        Unkeeping // something in the subtree draws by itself; walked until it changes
    };

    mutable float m_transformRotation = 0; // degrees that m_rotationSin / m_rotationCos are of

protected:
    bool m_visible = true;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

private:
    // Set by every change to what this node or a descendant draws; cleared by a visit.
    bool m_drawingChanged = true;
    KeepState m_keepState = KeepState::Changed;
    bool m_sentKept = false; // the last visit sent the kept drawing without walking
    mutable bool m_transformDirty = true;
    // How the parent's walk visits this node: found out on the first visit (a node never
    // changes its class).
    enum class WalkKind : std::uint8_t {
        Unknown,
        Sprite, // a plain engine sprite: visited and drawn by the engine's own code
        Plain,  // another class of the engine visited by Node::visit
        Other   // anything else: its own visit is called
    };
    WalkKind m_walkKind = WalkKind::Unknown;

protected:
    int m_zOrder = 0;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children; // retained, kept in drawing order

private:
    // The transform to the parent, rebuilt on use after a geometry change; the sine and cosine
    // are kept apart since a node often moves without turning.
    mutable AffineTransform m_transform;
    mutable float m_rotationSin = 0;
    mutable float m_rotationCos = 1;
    // The parent transform of the last visits that found the drawing unchanged (compared on
    // every visit of an unchanged node), and what the subtree drew under it.
    AffineTransform m_keptParentTransform;
    std::vector<KeptQuad> m_keptQuads;

protected:
    std::uint8_t m_opacity = 255;
    Color3B m_color = Color3B::white();
    int m_tag = kNodeTagInvalid;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
    std::uint64_t m_orderOfArrival = 0;
    bool m_running = false;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;

private:
    /// The walk of `visit` once it is known the node must be drawn afresh.
    void visitChildrenAndSelf(Renderer& renderer, const AffineTransform& transform);
    /// How a parent's walk visits a node of this class.
    static WalkKind walkKindOf(const Node& node);
    /// Sends the quads of the kept drawing.
    void sendKeptDrawing(Renderer& renderer);
    /// A visible child's visit within that walk.
    static void visitChild(Node* child, Renderer& renderer, const AffineTransform& transform);
    /// The node's own `draw` within that walk.
    void drawSelf(Renderer& renderer, const AffineTransform& transform);
    /// With the drawing unchanged since the last visit: sends the kept drawing (true), or keeps
    /// this visit's drawing when the parent transform held still (true), or neither (false:
    /// the caller walks as usual).
    bool visitUnchanged(Renderer& renderer, const AffineTransform& parentTransform);
    /// Walks the subtree into a keeper, which passes the drawing on and keeps it.
    void keepDrawing(Renderer& renderer, const AffineTransform& parentTransform);
    static void noteOwnDrawWhileKeeping(bool sentQuad);
    /// The kept transform to the parent, worked out afresh first after a geometry change.
    const AffineTransform& localTransform() const {
        if (m_transformDirty) {
            rebuildTransform();
        }
        return m_transform;
    }
    void rebuildTransform() const;
    /// The sine and cosine of a new rotation, for rebuildTransform.
    void turnTransform() const;

    // The keeper of the drawing being kept now, if any (only one at a time: the topmost
    // unchanged subtree keeps everything under it).
    static DrawingKeeper* s_keeper;
};

} // namespace engine
