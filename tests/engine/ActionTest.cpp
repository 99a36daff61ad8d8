/*
 * Checks the engine's actions on a manager that is stepped by hand, so elapsed time is whatever
 * the test passes in and no real clock matters. Tests give actions to a node, advance the manager
 * by chosen amounts, then read the node's properties, the progress values a probe collected, the
 * log that callbacks wrote or the count of running actions. A new action with a duration spends
 * its first step at progress zero however large that step is, so the expected values lag the
 * summed steps by one. The ease test is the exception: it calls the curves directly and steps
 * nothing.
 */
#include "engine/ActionEase.h"
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Follow.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::whiteTexture;

namespace {

// Records every progress value it is given.
class ProgressProbe : public ActionInterval {
public:
    // Progress goes into the caller's vector, which is held by reference and so must outlive the
    // probe and its clones.
    static ProgressProbe* create(float duration, std::vector<float>& out) {
        auto* probe = new ProgressProbe(out);
        probe->initWithDuration(duration);
        return autoreleased(probe);
    }
    // A clone appends to the same vector as its original, so running both would mix their values.
    ProgressProbe* clone() const override { return create(m_duration, m_out); }
    void update(float t) override { m_out.push_back(t); }

private:
    explicit ProgressProbe(std::vector<float>& out) : m_out(out) {}
    std::vector<float>& m_out;
};

// Gives each test a manager, a node and a log of its own, so the count of running actions includes
// only what the test added.
class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_node = Node::create();
        // Ties the node to the hand-stepped manager, so that stopAllActions() called on the node
        // reaches the actions started by run().
        m_node->setActionManager(&m_manager);
    }
    void TearDown() override {
        // The manager keeps a reference to a node that still has actions, so these go first;
        // clearing m_node then drops the fixture's own reference before the engine is torn down.
        m_manager.removeAllActions();
        m_node = nullptr;
        EngineTest::TearDown();
    }

    void run(Action* action) { m_manager.addAction(action, m_node.get(), false); }
    void steps(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            m_manager.update(dt);
        }
    }
    // An instant action that appends its name when it fires, not when it is created, so m_log
    // shows the order of execution.
    CallFunc* logCall(const std::string& name) {
        return CallFunc::create([this, name] { m_log.push_back(name); });
    }

    ActionManager m_manager;
    RefPtr<Node> m_node;
    std::vector<std::string> m_log;
};

TEST_F(ActionTest, IntervalProgressStartsAtZeroAndEndsAtOne) {
    std::vector<float> seen;
    auto* probe = ProgressProbe::create(1.0f, seen);
    run(probe);
    steps(6, 0.25f);
    // Six steps give five values: the first step reports 0 and consumes none of its 0.25 s, the
    // fifth reaches 1.0, and by the sixth the action is already gone.
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);

    seen.clear();
    run(ProgressProbe::create(0, seen));
    steps(2, 0.25f);
    EXPECT_EQ(seen, std::vector<float>{1.0f}); // zero duration completes on its first step
}

TEST_F(ActionTest, SequenceCallbacksFireOnceInOrderUnderLargeSteps) {
    struct Case {
        const char* name;
        float dt;
        // Each entry is the whole log so far, not just what that step added.
        std::vector<std::vector<std::string>> perStep; // log after each step
    };
    // The sequence lasts 1 s, with b and c due at 0.5 s and d at 1 s. Steps of 0.3 s put it at 0,
    // 0.3, 0.6, 0.9 and 1.2 s, so b and c appear on the third step and d on the fifth. With steps
    // of 100 s the first still fires only a, and the second must fire the rest in order, each
    // once.
    const std::vector<Case> cases = {
        {"one huge step", 100.0f, {{"a"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}}},
        {"small steps",
         0.3f,
         {{"a"}, {"a"}, {"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c", "d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        run(Sequence::create({logCall("a"), DelayTime::create(0.5f), logCall("b"), logCall("c"),
                              DelayTime::create(0.5f), logCall("d")}));
        for (const auto& expected : c.perStep) {
            steps(1, c.dt);
            EXPECT_EQ(m_log, expected);
        }
        EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
    }
}

TEST_F(ActionTest, RepeatAndSpawnRunInstantsOncePerRound) {
    run(Repeat::create(Sequence::create({DelayTime::create(0.25f), logCall("r")}), 3));
    run(Spawn::create({logCall("s"), DelayTime::create(1.0f), MoveBy::create(0.5f, {10, 0})}));
    // A step of zero length starts both actions: the spawn's instant fires at once, while each r
    // waits behind its delay.
    steps(1, 0);
    EXPECT_EQ(m_log, std::vector<std::string>{"s"});
    // One step far past both ends must still play all three rounds of the repeat, and the move,
    // shorter than the spawn's 1 s, must stop at 10 and not overshoot.
    steps(1, 50.0f);
    EXPECT_EQ(m_log, (std::vector<std::string>{"s", "r", "r", "r"}));
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 10);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
}

TEST_F(ActionTest, RepeatForeverCarriesTimeIntoTheNextRound) {
    run(RepeatForever::create(Sequence::create({DelayTime::create(0.5f), logCall("x")})));
    steps(1, 0.25f); // t = 0
    steps(8, 0.25f); // 2 s
    // Two seconds of 0.5 s rounds make four calls; time left over at the end of a round must count
    // towards the next or the total would fall behind.
    EXPECT_EQ(m_log.size(), 4u);
    steps(1, 1.0f); // two more rounds in one frame
    EXPECT_EQ(m_log.size(), 6u);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 1u);
}

TEST_F(ActionTest, StoppingFromInsideACallbackEndsTheSequence) {
    // The three instants have no duration between them, so the stop arrives while the sequence is
    // still being stepped; the manager has to cope with losing the action it is updating.
    run(Sequence::create(
        {logCall("a"), CallFunc::create([this] { m_node->stopAllActions(); }), logCall("never")}));
    steps(3, 1.0f);
    EXPECT_EQ(m_log, std::vector<std::string>{"a"});
}

// The manager holds a node while it has actions and each action while it runs: whether an
// action ends in a step, is stopped from inside one or from outside, both are let go.
TEST_F(ActionTest, EndedAndStoppedActionsLetGoOfThemselvesAndTheirNode) {
    // The node's count before the manager knows it, compared again at the end once the last action
    // has gone.
    const unsigned idle = m_node->getReferenceCount();
    // The test holds its own references so that the counts can still be read after the manager has
    // let go.
    RefPtr<Action> finishing(DelayTime::create(0.5f));
    RefPtr<Action> stoppedInStep(RepeatForever::create(DelayTime::create(1)));
    RefPtr<Action> stoppedOutside(RepeatForever::create(DelayTime::create(1)));
    run(finishing.get());
    run(stoppedInStep.get());
    run(stoppedOutside.get());
    run(CallFunc::create([&] { m_manager.removeAction(stoppedInStep.get()); }));
    // Taken from one action but valid for all three, since they were created and added the same
    // way; held - 1 therefore means that exactly the manager's reference is gone.
    const unsigned held = finishing->getReferenceCount();
    EXPECT_GT(m_node->getReferenceCount(), idle);

    steps(3, 0.3f); // the delay ends, the call runs once and stops its neighbour
    EXPECT_EQ(finishing->getReferenceCount(), held - 1);
    EXPECT_EQ(stoppedInStep->getReferenceCount(), held - 1);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 1u);

    m_manager.removeAction(stoppedOutside.get());
    EXPECT_EQ(stoppedOutside->getReferenceCount(), held - 1);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
    EXPECT_EQ(m_node->getReferenceCount(), idle);
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndStopsItsActions) {
    RefPtr<Node> parent(Node::create());
    parent->addChild(m_node.get());
    // The second step is long enough to cover the delay, the removal and the last call together,
    // so the removal must cut the sequence off in the middle of a step.
    run(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), logCall("after")}));
    steps(3, 1.0f);
    EXPECT_EQ(m_node->getParent(), nullptr);
    EXPECT_TRUE(m_log.empty()); // removal with clean-up dropped the rest of the sequence
}

TEST_F(ActionTest, PropertyActionsReachTheirTargets) {
    m_node->setPosition(10, 20);
    m_node->setScale(2);
    m_node->setOpacity(200);
    m_node->setRotation(350);
    run(MoveTo::create(1, {110, 20}));
    run(ScaleBy::create(1, 1.5f));
    run(FadeTo::create(1, 100));
    run(RotateTo::create(1, 10)); // the short way: +20 degrees
    run(TintTo::create(1, 255, 0, 0));
    // The first half second only starts the actions; the second brings them to their midpoint: x
    // 10 + 100 / 2 = 60, scale from 2 towards 2 × 1.5 = 3, opacity from 200 towards 100, rotation
    // 350 + 10.
    steps(1, 0.5f);
    steps(1, 0.5f);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 60);
    EXPECT_FLOAT_EQ(m_node->getScale(), 2.5f);
    EXPECT_EQ(m_node->getOpacity(), 150);
    EXPECT_FLOAT_EQ(m_node->getRotation(), 360);
    steps(1, 0.5f);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 110);
    EXPECT_FLOAT_EQ(m_node->getScale(), 3);
    EXPECT_EQ(m_node->getOpacity(), 100);
    EXPECT_EQ(m_node->getColor(), (Color3B{255, 0, 0}));

    // Reverse of a scale by undoes it; two moves at once add up.
    run(ScaleBy::create(1, 1.5f)->reverse());
    // Both moves run on the same node at the same time, so each must add its own change and not
    // write an absolute position: 20 + 10 + 5 = 35.
    run(MoveBy::create(1, {0, 10}));
    run(MoveBy::create(1, {0, 5}));
    steps(3, 0.5f);
    EXPECT_FLOAT_EQ(m_node->getScale(), 2);
    EXPECT_FLOAT_EQ(m_node->getPositionY(), 35);
}

TEST_F(ActionTest, VisibilityActions) {
    run(Sequence::create({Hide::create(), logCall("hidden")}));
    steps(1, 0);
    EXPECT_FALSE(m_node->isVisible());
    run(ToggleVisibility::create());
    steps(1, 0);
    EXPECT_TRUE(m_node->isVisible());
    // Two blinks in 1 s make a period of 0.5 s, hidden for the first 0.25 s and shown for the
    // rest; the checks fall at 0.1 s and 0.3 s.
    run(Blink::create(1, 2));
    steps(1, 0);
    steps(1, 0.1f);
    EXPECT_FALSE(m_node->isVisible()); // first half of a blink period
    steps(1, 0.2f);
    EXPECT_TRUE(m_node->isVisible());
    m_node->setVisible(true);
    steps(2, 1.0f);
    EXPECT_TRUE(m_node->isVisible()); // visibility restored at the end
}

TEST_F(ActionTest, CloneIsIndependentAndKeepsTheTag) {
    auto* move = MoveBy::create(1, {10, 0});
    move->setTag(7);
    MoveBy* copy = move->clone();
    EXPECT_EQ(copy->getTag(), 7);
    // Each runs to its end in turn and adds 10, which gives the 20 below; a clone sharing progress
    // with its original would not move the node again.
    EXPECT_NE(copy, move);
    run(move);
    steps(3, 1);
    run(copy);
    steps(3, 1);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 20);

    auto* sequence = Sequence::create({MoveBy::create(1, {5, 0}), ScaleTo::create(1, 2)});
    EXPECT_EQ(sequence->reverse(), nullptr); // ScaleTo has no reverse
    EXPECT_NE(Sequence::create({MoveBy::create(1, {5, 0})})->reverse(), nullptr);
}

TEST_F(ActionTest, EasesKeepTheEndsAndShapeTheMiddle) {
    struct Case {
        const char* name;
        ActionEase* ease;
        // With rate 2, in gives 0.5² and out gives the square root of 0.5. Back and elastic pass 1
        // before they settle, so a middle value above 1 is expected.
        float mid; // eased value at t = 0.5
    };
    std::vector<float> unused;
    const std::vector<Case> cases = {
        {"in", EaseIn::create(ProgressProbe::create(1, unused), 2), 0.25f},
        {"out", EaseOut::create(ProgressProbe::create(1, unused), 2), 0.70710677f},
        {"in out", EaseInOut::create(ProgressProbe::create(1, unused), 2), 0.5f},
        {"back out", EaseBackOut::create(ProgressProbe::create(1, unused)), 1.0876975f},
        {"elastic out", EaseElasticOut::create(ProgressProbe::create(1, unused)), 1.015625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.ease->ease(0), 0, 1e-6);
        EXPECT_NEAR(c.ease->ease(1), 1, 1e-6);
        EXPECT_NEAR(c.ease->ease(0.5f), c.mid, 1e-5);
    }
}

// The game's camera adapts the follow rule by changing the hold point after the engine's
// initialisation; the boundary clamp stays the engine's.
class HoldPointFollow : public Follow {
public:
    static HoldPointFollow* create(Node* followed, const Rect& bounds) {
        auto* follow = new HoldPointFollow;
        follow->initWithTarget(followed, bounds);
        return autoreleased(follow);
    }
    bool initWithTarget(Node* followed, const Rect& bounds) override {
        // The base must run first: it fills m_fullScreenSize, which the next line reads, and a
        // hold point set before it could be overwritten.
        Follow::initWithTarget(followed, bounds);
        // On a 480 × 320 screen the hold point is (168, 128), left of and below the centre.
        m_halfScreenSize = Vec2(m_fullScreenSize.width * 0.35f, m_fullScreenSize.height * 0.4f);
        return true;
    }
};

TEST_F(ActionTest, FollowHoldsTheNodeAndClampsToTheBoundary) {
    // Has to come before the follow action is created, because the hold point is worked out from
    // the screen size at initialisation.
    m_platform.setWindowSizeInPixels({960, 640}); // 480 × 320 design units
    RefPtr<Scene> scene(Scene::create());
    scene->addChild(m_node.get());
    auto* bike = Node::create();
    m_node->addChild(bike);
    // Entered by hand, as no director runs this scene; the follow action lasts only while the
    // followed node is on a running stage.
    scene->onEnter();
    const Rect bounds(0, 0, 20480, 4096);
    run(HoldPointFollow::create(bike, bounds));

    struct Case {
        Vec2 bike;
        Vec2 layer;
    };
    // The layer goes to the hold point minus the bike's position, limited to between screen size
    // minus bounds size and 0. For the last case 168 − 20400 = −20232 is limited to −20000, and
    // 128 − 100 = 28 to 0.
    const std::vector<Case> cases = {
        {{100, 100}, {0, 0}},          // near the left and bottom edges: clamped
        {{5000, 1000}, {-4832, -872}}, // 168 − 5000, 128 − 1000
        {{20400, 100}, {-20000, 0}},   // right edge: 480 − 20480
    };
    for (const Case& c : cases) {
        bike->setPosition(c.bike);
        steps(1, 1 / 60.0f);
        EXPECT_EQ(m_node->getPosition(), c.layer);
    }
    bike->removeFromParent(); // followed node off the stage: the action is done
    steps(1, 1 / 60.0f);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
    scene->onExit();
}

TEST_F(ActionTest, AnimateShowsFramesAndRestoresTheOriginal) {
    RefPtr<Texture2D> texture(whiteTexture(4, 1, "strip"));
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(SpriteFrame::create(texture.get(), Rect(float(i), 0, 1, 1)));
    }
    auto* animation = Animation::create(frames, 0.25f);
    animation->setRestoreOriginalFrame(true);
    // Starts with the whole strip, a rectangle none of the four frames has, so the restored
    // original cannot be mistaken for a frame.
    RefPtr<Sprite> sprite(Sprite::createWithTexture(texture.get(), Rect(0, 0, 4, 1)));
    m_manager.addAction(Animate::create(animation), sprite.get(), false);
    // Starts the animation on frame 0. At 0.25 s a frame, the later updates reach 0.5 s (frame 2),
    // 0.75 s (frame 3) and 1 s, where the animation ends and the original returns.
    m_manager.update(0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
    m_manager.update(0.5f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    m_manager.update(0.25f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[3]));
    m_manager.update(0.25f);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 4, 1));
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(sprite.get()), 0u);
}

} // namespace
