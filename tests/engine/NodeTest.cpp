#include "engine/Node.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::RecordingRenderer;
using enginetest::whiteTexture;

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

// A node that draws a quad of its own wherever `corner` says, a member no setter covers.
class OwnQuad : public Node {
public:
    static OwnQuad* create() {
        auto* node = new OwnQuad;
        node->init();
        return autoreleased(node);
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        ++draws;
        if (!shown) {
            return;
        }
        Quad quad;
        quad.bl.position = transform.apply(corner);
        quad.br.position = transform.apply(corner + Vec2(4, 0));
        quad.tl.position = transform.apply(corner + Vec2(0, 4));
        quad.tr.position = transform.apply(corner + Vec2(4, 4));
        renderer.drawQuads(nullptr, &quad, 1, BlendFunc::premultiplied());
    }
    Vec2 corner;
    bool shown = true;
    int draws = 0;
};

// The scene of the kept-drawing test: root → {mover, holder → top → {a, mid → {c, hidden},
// label}}. The mover moves every frame, as a race's world does, so the root is drawn afresh
// each frame and the holder is the topmost unchanged subtree; holder and top cascade their
// opacity (255 until a case changes it).
struct KeptScene {
    RefPtr<Node> root;
    Node* mover;
    Node* holder;
    Node* top;
    Node* mid;
    Sprite* a;
    Sprite* c;
    Sprite* hidden;
    Label* label;
    Texture2D* other;

    explicit KeptScene(Texture2D* picture, Texture2D* otherPicture) : other(otherPicture) {
        root = RefPtr<Node>(Node::create());
        mover = Sprite::createWithTexture(picture);
        holder = Node::create();
        holder->setPosition(30, 40);
        holder->setCascadeOpacityEnabled(true);
        top = Node::create();
        top->setPosition(5, 6);
        top->setCascadeOpacityEnabled(true);
        mid = Node::create();
        mid->setPosition(-20, 10);
        mid->setRotation(15);
        a = Sprite::createWithTexture(picture);
        a->setPosition(100, 50);
        c = Sprite::createWithTexture(picture, {8, 8, 16, 16});
        c->setScale(2);
        hidden = Sprite::createWithTexture(picture);
        hidden->setVisible(false);
        label = Label::create("12", "Helvetica", 14);
        label->setPosition(200, 100);
        root->addChild(mover);
        root->addChild(holder);
        holder->addChild(top);
        top->addChild(a);
        top->addChild(mid);
        top->addChild(label);
        mid->addChild(c);
        mid->addChild(hidden);
    }

    /// One frame: the mover goes to x = `frame`, then the scene is drawn.
    void draw(RecordingRenderer& renderer, int frame) {
        mover->setPositionX(float(frame));
        renderer.clear();
        root->visit(renderer, AffineTransform::identity());
    }

    /// Names the textures alike in two scenes (each label renders a texture of its own).
    std::string textureName(const Texture2D* texture, const Texture2D* picture) const {
        if (texture == nullptr || texture == picture || texture == other) {
            return texture == nullptr ? "none" : texture == picture ? "picture" : "other";
        }
        return std::to_string(texture->getPixelsWide()) + "x" +
               std::to_string(texture->getPixelsHigh());
    }
};

void expectSameDrawing(const KeptScene& kept, const RecordingRenderer& actual,
                       const KeptScene& fresh, const RecordingRenderer& expected,
                       const Texture2D* picture) {
    ASSERT_EQ(actual.submitted.size(), expected.submitted.size());
    for (std::size_t i = 0; i < actual.submitted.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordingRenderer::Submission& x = actual.submitted[i];
        const RecordingRenderer::Submission& y = expected.submitted[i];
        EXPECT_EQ(kept.textureName(x.texture, picture), fresh.textureName(y.texture, picture));
        EXPECT_EQ(x.blend, y.blend);
        for (auto [u, v] : {std::pair{&x.quad.bl, &y.quad.bl},
                            {&x.quad.br, &y.quad.br},
                            {&x.quad.tl, &y.quad.tl},
                            {&x.quad.tr, &y.quad.tr}}) {
            EXPECT_EQ(u->position, v->position);
            EXPECT_EQ(u->texCoords, v->texCoords);
            EXPECT_EQ(u->color, v->color);
        }
    }
    EXPECT_EQ(actual.scissors, expected.scissors);
}

TEST_F(NodeTest, KeptDrawingFollowsEveryChange) {
    // A subtree drawn unchanged for a few frames is sent as kept; after any change it must
    // draw exactly what the same scene built afresh with that change draws, at once and on the
    // frames after.
    RefPtr<Texture2D> picture(whiteTexture(32, 32));
    RefPtr<Texture2D> otherPicture(whiteTexture(64, 16));
    struct Case {
        const char* name;
        void (*change)(KeptScene&);
    };
    const std::vector<Case> cases = {
        {"nothing", [](KeptScene&) {}},
        {"sprite moves", [](KeptScene& s) { s.a->setPosition(101, 50); }},
        {"sprite turns", [](KeptScene& s) { s.a->setRotation(10); }},
        {"sprite scales", [](KeptScene& s) { s.a->setScaleY(-1); }},
        {"sprite anchor",
         [](KeptScene& s) {
             s.a->setAnchorPoint({0, 0});
         }},
        {"sprite flips", [](KeptScene& s) { s.a->setFlipX(true); }},
        {"sprite fades", [](KeptScene& s) { s.a->setOpacity(10); }},
        {"sprite fades out", [](KeptScene& s) { s.a->setOpacity(0); }},
        {"sprite tints",
         [](KeptScene& s) {
             s.a->setColor({1, 2, 3});
         }},
        {"sprite blends", [](KeptScene& s) { s.a->setBlendFunc(BlendFunc::additive()); }},
        {"sprite texture", [](KeptScene& s) { s.a->setTexture(s.other); }},
        {"sprite rectangle",
         [](KeptScene& s) {
             s.a->setTextureRect({2, 2, 5, 5});
         }},
        {"sprite rectangle in the same box",
         [](KeptScene& s) {
             s.a->setTextureRect({0, 0, 16, 16}, false, {32, 32});
         }},
        {"sprite frame",
         [](KeptScene& s) {
             s.a->setDisplayFrame(
                 SpriteFrame::create(s.other, {0, 0, 8, 8}, false, {2, 1}, {12, 12}));
         }},
        {"sprite hidden", [](KeptScene& s) { s.a->setVisible(false); }},
        {"deep sprite moves", [](KeptScene& s) { s.c->setPositionX(3); }},
        {"middle turns", [](KeptScene& s) { s.mid->setRotation(-40); }},
        {"middle cascades its fade",
         [](KeptScene& s) {
             s.mid->setCascadeOpacityEnabled(true);
             s.mid->setOpacity(128);
         }},
        {"middle cascades its tint",
         [](KeptScene& s) {
             s.mid->setCascadeColorEnabled(true);
             s.mid->setColor({200, 100, 0});
         }},
        {"top moves", [](KeptScene& s) { s.top->setPosition(6, 6); }},
        {"holder scales", [](KeptScene& s) { s.holder->setScale(1.25f); }},
        {"holder fades into the top", [](KeptScene& s) { s.holder->setOpacity(50); }},
        {"holder stops cascading",
         [](KeptScene& s) {
             s.holder->setOpacity(50);
             s.holder->setCascadeOpacityEnabled(false);
         }},
        {"root turns (the holder's parent transform)",
         [](KeptScene& s) { s.root->setRotation(5); }},
        {"root cascades into the holder",
         [](KeptScene& s) {
             s.root->setCascadeOpacityEnabled(true);
             s.root->setOpacity(60);
         }},
        {"child added", [](KeptScene& s) { s.mid->addChild(Sprite::createWithTexture(s.other)); }},
        {"child removed", [](KeptScene& s) { s.mid->removeChild(s.c); }},
        {"child reordered", [](KeptScene& s) { s.a->setZOrder(5); }},
        {"child drawn before its parent", [](KeptScene& s) { s.label->setZOrder(-1); }},
        {"hidden child changed, then shown",
         [](KeptScene& s) {
             s.hidden->setPosition(60, 60);
             s.hidden->setVisible(true);
         }},
        {"label text", [](KeptScene& s) { s.label->setString("345"); }},
        {"node of its own drawing added", [](KeptScene& s) { s.mid->addChild(OwnQuad::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptScene kept(picture.get(), otherPicture.get());
        RecordingRenderer keptDrawing;
        int frame = 0;
        for (; frame < 4; ++frame) {
            kept.draw(keptDrawing, frame);
        }
        ASSERT_TRUE(kept.holder->sentKeptDrawing());
        c.change(kept);
        KeptScene fresh(picture.get(), otherPicture.get());
        c.change(fresh);
        RecordingRenderer freshDrawing;
        fresh.draw(freshDrawing, 0);
        for (int later = 0; later < 4; ++later, ++frame) {
            SCOPED_TRACE(later);
            kept.draw(keptDrawing, 0);
            expectSameDrawing(kept, keptDrawing, fresh, freshDrawing, picture.get());
        }
    }
}

// A sprite class of its own drawing: it draws through its own `draw`, wherever it sits.
class OwnSprite : public Sprite {
public:
    static OwnSprite* create(Texture2D* texture) {
        auto* sprite = new OwnSprite;
        sprite->initWithTexture(texture);
        return autoreleased(sprite);
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        ++draws;
        Sprite::draw(renderer, AffineTransform::translation(0, 1000) * transform);
    }
    int draws = 0;
};

TEST_F(NodeTest, SpriteLeavesDrawThroughTheirOwnClass) {
    // Plain sprites without children are drawn by their parent's walk; a sprite class with a
    // draw of its own, and a plain sprite that has children, are not passed by.
    RefPtr<Texture2D> picture(whiteTexture(32, 32));
    RefPtr<Node> root(Node::create());
    auto* mover = Node::create();
    root->addChild(mover);
    auto* plain = Sprite::createWithTexture(picture.get());
    auto* own = OwnSprite::create(picture.get());
    auto* withChild = Sprite::createWithTexture(picture.get());
    withChild->addChild(OwnSprite::create(picture.get()));
    mover->addChild(plain);
    mover->addChild(own);
    mover->addChild(withChild);
    RecordingRenderer renderer;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        mover->setPositionX(float(frame));
        renderer.clear();
        root->visit(renderer, AffineTransform::identity());
        ASSERT_EQ(renderer.submitted.size(), 4u);
        const float x = float(frame) - 16;
        EXPECT_EQ(renderer.submitted[0].quad.bl.position, Vec2(x, -16));
        EXPECT_EQ(renderer.submitted[1].quad.bl.position, Vec2(x, 984));
        EXPECT_EQ(renderer.submitted[2].quad.bl.position, Vec2(x, -16));
        // The child of a sprite sits on its bottom-left corner.
        EXPECT_EQ(renderer.submitted[3].quad.bl.position, Vec2(x - 16, 968));
    }
    EXPECT_EQ(own->draws, 4);
}

TEST_F(NodeTest, SubtreesThatDrawByThemselvesAreWalkedEveryFrame) {
    // A node of its own drawing may draw something else every frame without telling anyone
    // (here: nothing for a few frames, then a quad that moves); a clipping scroll view's
    // scissor follows its own state. Neither subtree is ever sent as kept.
    RefPtr<Texture2D> picture(whiteTexture(32, 32));
    RefPtr<Node> root(Node::create());
    auto* own = OwnQuad::create();
    own->shown = false;
    auto* ownParent = Node::create();
    ownParent->addChild(own);
    ownParent->addChild(Sprite::createWithTexture(picture.get()));
    root->addChild(ownParent);
    auto* scroll = ScrollView::create({100, 50});
    scroll->getContainer()->addChild(Sprite::createWithTexture(picture.get()));
    root->addChild(scroll);
    RecordingRenderer renderer;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        own->shown = frame >= 4;
        own->corner = Vec2(float(frame), 0);
        renderer.clear();
        root->visit(renderer, AffineTransform::identity());
        ASSERT_EQ(renderer.submitted.size(), own->shown ? 3u : 2u);
        if (own->shown) {
            EXPECT_EQ(renderer.submitted[0].quad.bl.position, Vec2(float(frame), 0));
        }
        EXPECT_EQ(renderer.scissors.size(), 1u);
        EXPECT_EQ(renderer.poppedScissors, 1);
        EXPECT_FALSE(ownParent->sentKeptDrawing());
    }
    EXPECT_EQ(own->draws, 8);
    // The scroll view's own subtree, clean under the scissor it sets, is kept inside it.
    EXPECT_TRUE(scroll->sentKeptDrawing());

    // A scroll view that does not clip is kept with its parent; clipping reaches the drawing
    // at once, and so does the end of it.
    RefPtr<Node> holder(Node::create());
    auto* unclipped = ScrollView::create({100, 50});
    unclipped->setClippingToBounds(false);
    unclipped->getContainer()->addChild(Sprite::createWithTexture(picture.get()));
    holder->addChild(unclipped);
    for (int frame = 0; frame < 4; ++frame) {
        renderer.clear();
        holder->visit(renderer, AffineTransform::identity());
    }
    EXPECT_TRUE(holder->sentKeptDrawing());
    EXPECT_TRUE(renderer.scissors.empty());
    unclipped->setClippingToBounds(true);
    renderer.clear();
    holder->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(renderer.scissors.size(), 1u);
    unclipped->setClippingToBounds(false);
    for (int frame = 0; frame < 4; ++frame) {
        renderer.clear();
        holder->visit(renderer, AffineTransform::identity());
        EXPECT_TRUE(renderer.scissors.empty());
        EXPECT_EQ(renderer.submitted.size(), 1u);
    }
}

} // namespace
