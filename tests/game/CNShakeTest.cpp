/*
 * Tests an action that moves a node around its starting position by random offsets, lets them
 * shrink with every update and puts the node back at the end. Three tests call update() by hand to
 * follow amplitude and jitter step by step; the last runs the action through an ActionManager to
 * check how it ends. Offsets come from the C library's lrand48 generator, which is seeded so that
 * runs repeat.
 */
#include "CNShake.h"

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using engine::Vec2;

class CNShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        engine::Director::getInstance()->reset(); // 60 frames per second
        m_node = engine::Node::create();
        m_node->setPosition(100, 50);
        ::srand48(1234);
    }
    void TearDown() override {
        // Actions go before the node they act on, and the pool is drained while the platform is
        // still current.
        m_manager.removeAllActions();
        m_node = nullptr;
        engine::AutoreleasePool::current().drain();
        engine::Director::getInstance()->reset();
        engine::Platform::setCurrent(nullptr);
    }

    engine::NullPlatform m_platform; // a directory of its own: tests run side by side
    engine::ActionManager m_manager;
    engine::RefPtr<engine::Node> m_node;
};

TEST_F(CNShakeTest, AmplitudeRunsOutOverTheDurationsFrames) {
    // 10 units over 0.5 s at 60 frames per second: 10/30 less on every update.
    engine::RefPtr<CNShake> shake(CNShake::create(0.5f, 10, 0));
    shake->startWithTarget(m_node.get());
    EXPECT_EQ(shake->getOrigin(), Vec2(100, 50));
    // The step follows from the frame count, 0.5 * 60 = 30, so the amplitude falls by 0.333 on
    // each update although the progress passed in stays at 0.5.
    for (int i = 1; i <= 29; ++i) {
        shake->update(0.5f);
        EXPECT_NEAR(shake->getAmplitude(), 10 - i * (10.0f / 30), 1e-4) << i;
        // Every jitter lies within the amplitude it was drawn with.
        const Vec2 offset = m_node->getPosition() - Vec2(100, 50);
        const float drawnWith = 10 - (i - 1) * (10.0f / 30);
        EXPECT_LE(std::fabs(offset.x), drawnWith + 1e-4) << i;
        EXPECT_LE(std::fabs(offset.y), drawnWith + 1e-4) << i;
    }
    shake->update(0.5f);
    // Thirty subtractions of a rounded 10/30 need not land exactly on 0, hence one update more;
    // the amplitude stops at 0 and does not turn negative.
    shake->update(0.5f);
    EXPECT_EQ(shake->getAmplitude(), 0);
    EXPECT_EQ(m_node->getPosition(), Vec2(100, 50)); // back where it started
}

TEST_F(CNShakeTest, JittersOnlyWhenTheProgressSumPassesTheInterval) {
    struct Case {
        const char* name;
        float interval;
        std::vector<float> progress;
        std::vector<bool> moves;
    };
    // With interval 0.5 the sums are 0.25, 0.5 and 0.625, and only the last exceeds it. The sum
    // then drops back, or the fourth update, at 0.875, would move the node as well.
    const Case cases[] = {
        {"every update", 0, {0.1f, 0.2f, 0.3f}, {true, true, true}},
        {"sum must exceed",
         0.5f,
         {0.25f, 0.25f, 0.125f, 0.25f, 0.5f},
         {false, false, true, false, true}},
        {"never", 100, {0.5f, 1, 1}, {false, false, false}},
    };
    for (const Case& c : cases) {
        // A duration of 100 s means 6000 frames, so the amplitude hardly falls within a case.
        engine::RefPtr<CNShake> shake(CNShake::create(100, 10, c.interval));
        m_node->setPosition(100, 50);
        shake->startWithTarget(m_node.get());
        for (std::size_t i = 0; i < c.progress.size(); ++i) {
            const Vec2 before = m_node->getPosition();
            shake->update(c.progress[i]);
            EXPECT_EQ(m_node->getPosition() != before, c.moves[i]) << c.name << " " << i;
        }
    }
}

TEST_F(CNShakeTest, OffsetsComeFromTheSeededGeneratorXFirst) {
    engine::RefPtr<CNShake> shake(CNShake::create(1, 8, 0));
    shake->startWithTarget(m_node.get());
    ::srand48(42);
    // Seeded just before, the update draws the same two numbers as the lines below. lrand48 gives
    // 0 to 2^31 - 1, so u lies in [0, 1) and 2u - 1 in [-1, 1), scaled by the full amplitude of 8
    // because this is the first update.
    shake->update(0.25f);
    ::srand48(42);
    const float u1 = float(double(::lrand48()) / 2147483648.0);
    const float u2 = float(double(::lrand48()) / 2147483648.0);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 100 + (2 * u1 - 1) * 8);
    EXPECT_FLOAT_EQ(m_node->getPositionY(), 50 + (2 * u2 - 1) * 8);
}

TEST_F(CNShakeTest, RunsToTheEndAndLeavesTheNodeAtItsOrigin) {
    m_manager.addAction(CNShake::create(0.5f, 10, 0), m_node.get(), false);
    bool moved = false;
    for (int frame = 0; frame < 40; ++frame) {
        m_manager.update(1 / 60.0f);
        // Remembered across frames, since the final position cannot show that the node ever left
        // its origin.
        moved = moved || m_node->getPosition() != Vec2(100, 50);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
    EXPECT_EQ(m_node->getPosition(), Vec2(100, 50));

    // Fewer frames than planned (a slow device) still end at the origin.
    m_manager.addAction(CNShake::create(0.5f, 10, 0), m_node.get(), false);
    // Six updates take at most 2 off the amplitude of 10, so the return to the origin cannot come
    // from the amplitude running out; it has to come from the action reaching its end.
    for (int frame = 0; frame < 6; ++frame) {
        m_manager.update(0.1f);
    }
    EXPECT_EQ(m_manager.numberOfRunningActionsInTarget(m_node.get()), 0u);
    EXPECT_EQ(m_node->getPosition(), Vec2(100, 50));

    // A shake with no time to run does not leave the node displaced either.
    m_manager.addAction(CNShake::create(0, 10, 0), m_node.get(), false);
    m_manager.update(1 / 60.0f);
    EXPECT_EQ(m_node->getPosition(), Vec2(100, 50));
}

} // namespace
