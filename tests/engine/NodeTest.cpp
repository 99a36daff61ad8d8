#include "engine/Node.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

// A node that logs its drawing and its stage handling.
class LogNode : public Node {
public:
    static LogNode* create(std::string name, std::vector<std::string>& log) {
        auto* node = new LogNode(std::move(name), log);
        node->init();
        return autoreleased(node);
    }
    void draw(Renderer&, const AffineTransform&) override { m_log.push_back(m_name); }
    void onEnter() override {
        m_log.push_back(m_name + ".enter");
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        m_log.push_back(m_name + ".exit");
    }
    void cleanup() override {
        m_log.push_back(m_name + ".cleanup");
        Node::cleanup();
    }
    void tick(float) { ++ticks; }

    int ticks = 0;

private:
    LogNode(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    std::vector<std::string>& m_log;
};

class NodeTest : public EngineTest {
protected:
    NodeTest() : EngineTest({960, 640}) {}

    void expectNear(Vec2 actual, Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
        EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
    }

    std::vector<std::string> m_log;
};

TEST_F(NodeTest, ElementTransformOfALevelPiece) {
    // A straight piece of 128 units placed with a temporary node: position, rotation in degrees
    // clockwise, scale, zero anchor; its ends converted to world space.
    struct Case {
        const char* name;
        float angle;
        Vec2 left, right;
    };
    const std::vector<Case> cases = {
        {"unrotated, stretched twice", 0, {-28, 50}, {228, 50}},
        {"turned 90 degrees clockwise", 90, {100, 178}, {100, -78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> layer(Node::create());
        auto* element = Node::create();
        element->setPosition(100, 50);
        element->setRotation(c.angle);
        element->setScaleX(2);
        element->setScaleY(1);
        layer->addChild(element);
        expectNear(element->convertToWorldSpace({-64, 0}), c.left);
        expectNear(element->convertToWorldSpace({64, 0}), c.right);
        expectNear(element->convertToNodeSpace(c.right), {64, 0});
    }
}

TEST_F(NodeTest, NodesPlaceTheirAnchorLayersTheirOrigin) {
    auto* sprite = Node::create();
    sprite->setContentSize({100, 50});
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(200, 100);
    expectNear(sprite->nodeToParentTransform().apply({0, 0}), {150, 75});
    EXPECT_EQ(sprite->boundingBox(), Rect(150, 75, 100, 50));

    auto* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(480, 320)); // the window in design units
    layer->setPosition(10, 20);
    expectNear(layer->nodeToParentTransform().apply({0, 0}), {10, 20});
    // Scale pivots about the anchor (the middle): the origin moves away from it.
    layer->setScale(2);
    expectNear(layer->nodeToParentTransform().apply({0, 0}), {-230, -140});
    expectNear(layer->nodeToParentTransform().apply({240, 160}), {250, 180});
    // With a zero anchor the origin stays at the position whatever the scale.
    layer->setAnchorPoint({0, 0});
    layer->setScale(0.66f);
    expectNear(layer->nodeToParentTransform().apply({0, 0}), {10, 20});
    expectNear(layer->convertToWorldSpace({100, 0}), {76, 20});
}

TEST_F(NodeTest, DrawOrderIsZThenArrivalWithNegativeZBeforeTheParent) {
    RefPtr<LogNode> parent(LogNode::create("p", m_log));
    struct Child {
        const char* name;
        int z;
    };
    for (const Child& c :
         {Child{"a", 1}, Child{"b", -1}, Child{"c", 0}, Child{"d", 1}, Child{"e", -1}}) {
        parent->addChild(LogNode::create(c.name, m_log), c.z);
    }
    NullRenderer renderer;
    parent->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(m_log, (std::vector<std::string>{"b", "e", "p", "c", "a", "d"}));

    // Reordering puts a child after the siblings already at its new z-order.
    m_log.clear();
    parent->getChildren()[2]->setZOrder(1); // "c"
    parent->getChildren().back()->setVisible(false);
    parent->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(m_log, (std::vector<std::string>{"b", "e", "p", "a", "d"}));
}

TEST_F(NodeTest, LeavingTheStagePausesEnteringResumesCleanupDrops) {
    RefPtr<Scene> scene(Scene::create());
    scene->onEnter();
    auto* node = LogNode::create("n", m_log);
    node->schedule(schedule_selector(&LogNode::tick));
    node->runAction(MoveBy::create(10, {10, 0}));
    scene->addChild(node);
    Director* director = Director::getInstance();
    auto frame = [&] { director->getScheduler()->update(1.0f); };
    frame();
    frame();
    // The timer counts from its first frame; the action's first step delivers t = 0.
    EXPECT_EQ(node->ticks, 2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1);

    RefPtr<LogNode> keep(node);
    scene->removeChild(node, false); // off the stage, kept
    frame();
    frame();
    EXPECT_EQ(node->ticks, 2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1);

    scene->addChild(node); // back on: both resume
    frame();
    EXPECT_EQ(node->ticks, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 2);

    m_log.clear();
    node->removeFromParent(); // with clean-up
    EXPECT_EQ(m_log, (std::vector<std::string>{"n.exit", "n.cleanup"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_FALSE(director->getScheduler()->isScheduled(schedule_selector(&LogNode::tick), node));
    scene->onExit();
}

TEST_F(NodeTest, ChildrenEnterAndExitWithTheirParent) {
    RefPtr<Scene> scene(Scene::create());
    auto* a = LogNode::create("a", m_log);
    a->addChild(LogNode::create("a1", m_log));
    scene->addChild(a);
    scene->onEnter();
    EXPECT_TRUE(a->isRunning());
    scene->addChild(LogNode::create("b", m_log)); // added while running: enters at once
    scene->onExit();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a.enter", "a1.enter", "b.enter", "a1.exit",
                                               "a.exit", "b.exit"}));
}

TEST_F(NodeTest, ChildrenTagsAndUserObject) {
    RefPtr<Node> parent(Node::create());
    auto* child = Node::create();
    parent->addChild(child, 0, 42);
    EXPECT_EQ(parent->getChildByTag(42), child);
    RefPtr<Node> other(Node::create());
    other->addChild(child); // already has a parent: refused
    EXPECT_EQ(child->getParent(), parent.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);

    RefPtr<Node> payload(Node::create());
    child->setUserObject(payload.get());
    EXPECT_EQ(payload->getReferenceCount(), 3u); // ours, the pool's and the child's
    parent->removeChildByTag(42);
    EXPECT_EQ(parent->getChildByTag(42), nullptr);
    AutoreleasePool::current().drain(); // the child goes, and lets go of its user object
    EXPECT_EQ(payload->getReferenceCount(), 1u);
}

TEST_F(NodeTest, CascadedOpacityAndColourMultiplyDown) {
    RefPtr<Node> parent(Node::create());
    auto* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128); // no cascade by default
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
}

TEST_F(NodeTest, KeptTransformFollowsEveryGeometryChange) {
    // A node whose transform was already worked out, then changed, must match a node built with
    // the final geometry from scratch.
    struct Case {
        const char* name;
        void (*change)(Node&);
    };
    const std::vector<Case> cases = {
        {"position", [](Node& n) { n.setPosition(-7, 3); }},
        {"x", [](Node& n) { n.setPositionX(99); }},
        {"rotation", [](Node& n) { n.setRotation(-120); }},
        {"rotation back to zero", [](Node& n) { n.setRotation(0); }},
        {"scale", [](Node& n) { n.setScale(0.5f); }},
        {"x scale mirrored", [](Node& n) { n.setScaleX(-1); }},
        {"y scale", [](Node& n) { n.setScaleY(3); }},
        {"anchor",
         [](Node& n) {
             n.setAnchorPoint({1, 0});
         }},
        {"content size",
         [](Node& n) {
             n.setContentSize({8, 90});
         }},
        {"layer pivot rule", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
    };
    const auto base = [](Node& n) {
        n.setPosition(10, 20);
        n.setRotation(30);
        n.setScale(1.5f);
        n.setAnchorPoint({0.25f, 0.5f});
        n.setContentSize({40, 20});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> kept(Node::create());
        base(*kept);
        const AffineTransform before = kept->nodeToParentTransform();
        c.change(*kept);
        RefPtr<Node> fresh(Node::create());
        base(*fresh);
        c.change(*fresh);
        EXPECT_EQ(kept->nodeToParentTransform(), fresh->nodeToParentTransform());
        EXPECT_NE(kept->nodeToParentTransform(), before);
    }

    // Turning back to zero leaves no trace of the old angle in the linear part.
    RefPtr<Node> node(Node::create());
    node->setRotation(45);
    node->nodeToParentTransform();
    node->setRotation(0);
    const AffineTransform t = node->nodeToParentTransform();
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.b, 0);
    EXPECT_EQ(t.d, 1);
}

TEST_F(NodeTest, DrawingUsesTheGeometryOfThisFrame) {
    // Positions reach the drawing through every level, whatever was drawn the frame before.
    class Probe : public Node {
    public:
        void draw(Renderer&, const AffineTransform& transform) override {
            corner = transform.apply({0, 0});
        }
        Vec2 corner;
    };
    RefPtr<Node> root(Node::create());
    auto* middle = Node::create();
    auto* probe = new Probe;
    probe->init();
    root->addChild(middle);
    middle->addChild(autoreleased(probe));
    probe->setPosition(1, 2);
    NullRenderer renderer;
    root->visit(renderer, AffineTransform::identity());
    expectNear(probe->corner, {1, 2});
    middle->setPosition(100, 0);
    middle->setRotation(90);
    root->visit(renderer, AffineTransform::identity());
    expectNear(probe->corner, {102, -1});
    probe->setPosition(0, 0);
    root->setScale(2);
    root->visit(renderer, AffineTransform::identity());
    expectNear(probe->corner, {200, 0});
}

} // namespace
