/*
 * Plays recorded rides back as a ghost bike and compares it, update by update, with motion known
 * in advance. The helpers build a recording and turn it into text, the fixture creates the ghost
 * from that text, and play() advances it by hand. A ghost stands on its first sample until start()
 * is called, then moves between samples and finishes on the last one, where an unfinished run
 * explodes. Text that cannot be read still gives a ghost object, but an invisible one that ends at
 * once.
 */
#include "MXShadow.h"

#include "GameTestFixture.h"

#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// The recorded motion of the fixtures: 2 units right and 1 up per frame, turning 0.5° per
// frame, so the ghost's place at any frame is known.
MXAffineTransformTag motionAt(int frame) {
    return {2.0f * frame, 100.0f + frame, 0.5f * frame};
}

// A run ending on `finalFrame`, sampled as the bike samples it.
MXRecording runEndingOn(int finalFrame, bool complete = true) {
    // Samples fall on frames 0, 6, 12 and so on, plus the final frame. The single condition keeps
    // a final frame that is itself a multiple of 6 from being stored twice: ending on 96 gives 17
    // samples, ending on 100 gives 18.
    MXRecording run;
    for (int frame = 0; frame <= finalFrame; ++frame) {
        if (frame % kMXRecordingSampleInterval == 0 || frame == finalFrame) {
            run.samples.push_back(motionAt(frame));
        }
    }
    run.lastFrames = MXRecording::lastFramesForFrameCounter(finalFrame + 1);
    run.time = finalFrame;
    run.complete = complete;
    run.moto = 3;
    run.role = 2;
    return run;
}

// Four samples with a constant step and heading, 6 frames apart: a step of (2, 0) puts them at x =
// 500, 512, 524 and 536. That is longer than the four updates the wheel test plays, so the ghost
// does not reach the end there.
MXRecording straightRun(Vec2 step, float rotation) {
    MXRecording run;
    for (int i = 0; i < 4; ++i) {
        run.samples.push_back({500 + step.x * 6 * i, 300 + step.y * 6 * i, rotation});
    }
    return run;
}

class MXShadowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Director::getInstance()->reset();
    }
    // The ghost is a member and would otherwise live until the fixture is destroyed, after the
    // base class has torn down. It is therefore dropped first, then the autoreleased objects, and
    // only then are the animation cache and the director reset.
    void TearDown() override {
        m_ghost = nullptr;
        engine::AutoreleasePool::current().drain();
        engine::AnimationCache::getInstance()->removeAllAnimations();
        engine::Director::getInstance()->reset();
        GameTest::TearDown();
    }

    // The fixture holds the only reference taken here and replaces it on the next call, so a
    // pointer from an earlier call must not be used after that.
    MXShadow* ghost(const std::string& text, bool rideMode = true) {
        m_ghost = MXShadow::create(text, kMXShadowRoleRecordedRun, "", rideMode);
        return m_ghost.get();
    }
    // Calls update() directly instead of running a scene, so one call is exactly one frame and
    // actions on the ghost's parts do not advance.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            m_ghost->update(1 / 60.0f);
        }
    }

    engine::RefPtr<MXShadow> m_ghost;
};

TEST_F(MXShadowTest, PlaysEachStretchAtTheRecordedPaceAndTheLastOneOverLfnFrames) {
    struct Case {
        int finalFrame;
        std::size_t samples;
        int lastFrames;
    };
    // The cases cover a short last stretch, a full one, and runs with a single stretch of either
    // kind. From 96 to 100 the x position goes from 192 to 200 in 4 frames, so frame 97 is at 194;
    // spread over 6 frames it would be at about 193.3.
    for (const Case& c : {Case{100, 18, 4}, Case{96, 17, 0}, Case{3, 2, 3}, Case{6, 2, 0}}) {
        const MXRecording run = runEndingOn(c.finalFrame);
        ASSERT_EQ(run.samples.size(), c.samples);
        ASSERT_EQ(run.lastFrames, c.lastFrames);
        MXShadow* g = ghost(run.toText());
        EXPECT_EQ(g->getPosition(), Vec2(0, 100)); // placed on the first sample at once
        g->start();
        // Update n shows recorded frame n - 1, the same frame the bike was on.
        for (int frame = 0; frame <= c.finalFrame; ++frame) {
            // Tested before each update, the last included, so a ghost that finishes a frame early
            // fails here.
            EXPECT_FALSE(g->isFinished()) << c.finalFrame << " @" << frame;
            play(1);
            const MXAffineTransformTag expected = motionAt(frame);
            EXPECT_NEAR(g->getPositionX(), expected.x, 1e-3) << c.finalFrame << " @" << frame;
            EXPECT_NEAR(g->getPositionY(), expected.y, 1e-3) << c.finalFrame << " @" << frame;
            EXPECT_NEAR(g->getRotation(), expected.rotation, 1e-3) << c.finalFrame;
        }
        EXPECT_TRUE(g->isFinished()) << c.finalFrame;
        play(10); // it then stands still on its last sample
        EXPECT_EQ(g->getPosition(), Vec2(motionAt(c.finalFrame).x, motionAt(c.finalFrame).y));
    }
}

TEST_F(MXShadowTest, WaitsForTheStartAndHoldsWhileTheRideIsPaused) {
    MXShadow* g = ghost(runEndingOn(60).toText());
    play(5);
    EXPECT_EQ(g->getSegment(), 0);
    EXPECT_EQ(g->getFrameInSegment(), 0);

    bool paused = false;
    // The query reads the local flag by reference, so changing the flag is enough to pause or
    // resume at the next update.
    g->setPauseQuery([&paused] { return paused; });
    g->start();
    play(8);
    EXPECT_NEAR(g->getPositionX(), motionAt(7).x, 1e-3);
    paused = true;
    play(20);
    EXPECT_NEAR(g->getPositionX(), motionAt(7).x, 1e-3);
    paused = false;
    // The 20 paused updates are not made up for: the ghost goes on with frame 8, at x = 16, right
    // after frame 7 at x = 14.
    play(1);
    EXPECT_NEAR(g->getPositionX(), motionAt(8).x, 1e-3);
}

TEST_F(MXShadowTest, WheelsSpinWithTheMotionAlongTheGhostsHeading) {
    struct Case {
        const char* name;
        Vec2 stepPerFrame;
        float rotation;
        bool forward;
    };
    // Forward means along the bike's heading, not to the right. Rotation counts clockwise, so -90
    // points the nose up and a climb turns the wheels forward, while at 180 the nose points left.
    const Case cases[] = {
        {"riding right", {2, 0}, 0, true},
        {"rolling back", {-2, 0}, 0, false},
        {"upside down, moving left", {-2, 0}, 180, true},
        {"nose up, climbing", {0, 2}, -90, true},
        {"nose up, sliding down", {0, -2}, -90, false},
    };
    // 2 units a frame is 3.75 m/s; the wheel turns that far on a radius of 0.328125 m.
    const float speed = 2 * 60 / 32.0f;
    // Gives 3.75 / 0.328125 = 11.43 radians a second, or about 10.9 degrees a frame. The three
    // moving frames below therefore add up to roughly 32.7 degrees.
    const float degreesPerFrame = speed / 0.328125f / 60 * 57.29578f;
    for (const Case& c : cases) {
        MXShadow* g = ghost(straightRun(c.stepPerFrame, c.rotation).toText());
        g->start();
        play(1); // first sample: no motion yet
        EXPECT_EQ(g->getWheelSpeed(), 0) << c.name;
        play(3);
        // The speed carries no sign: rolling back expects the same 3.75, and only the wheel's
        // angle shows the direction.
        EXPECT_NEAR(g->getWheelSpeed(), speed, 1e-4) << c.name;
        const float expected = (c.forward ? 3 : -3) * degreesPerFrame;
        EXPECT_NEAR(g->getRearWheelSprite()->getRotation(), expected, 1e-3) << c.name;
        EXPECT_EQ(g->getFrontWheelSprite()->getRotation(), g->getRearWheelSprite()->getRotation())
            << c.name;
    }
}

TEST_F(MXShadowTest, RideGhostsAreHalfTransparentOnTheRecordedBike) {
    struct Case {
        bool rideMode;
        std::uint8_t opacity;
        int moto;
        int role;
    };
    // Both cases use the same recording, saved with bike 3 and rider 2. Only the ride-mode ghost
    // takes them over; the other one shows bike 1 and rider 1 at full opacity.
    for (const Case& c : {Case{true, 127, 3, 2}, Case{false, 255, 1, 1}}) {
        MXShadow* g = ghost(runEndingOn(30).toText(), c.rideMode);
        EXPECT_EQ(g->getMotoId(), c.moto);
        EXPECT_EQ(g->getRoleId(), c.role);
        const std::vector<engine::Node*>& parts = g->getChildren();
        ASSERT_EQ(parts.size(), 6u);
        // Rear wheel, front wheel, front fork, chassis, back fork, rider, at the bike's offsets.
        const Vec2 offsets[] = {{-21.5f, -4}, {21.5f, -4},    {21.5f, -4},
                                {-2, 10},     {-7.5f, -1.5f}, {-8, 21}};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i]->getPosition(), offsets[i]) << i;
            EXPECT_EQ(parts[i]->getOpacity(), c.opacity) << i;
        }
        EXPECT_EQ(parts[0], g->getRearWheelSprite());
        EXPECT_EQ(parts[5], g->getRiderSprite());
    }
    // A bike or rider the catalogue does not know falls back to the first ones.
    MXRecording odd = runEndingOn(30);
    // The odd ids go through the text unchanged in kind, so it is the ghost that has to replace
    // them.
    odd.moto = 99;
    odd.role = -4;
    MXShadow* g = ghost(odd.toText());
    EXPECT_EQ(g->getMotoId(), 1);
    EXPECT_EQ(g->getRoleId(), 1);
}

TEST_F(MXShadowTest, AnUnfinishedRunExplodesAtItsLastSample) {
    engine::Image image;
    image.width = image.height = 4;
    // 4 x 4 pixels at 4 bytes each make the 64 bytes. The one-frame animation is put in the cache
    // under its name before any ghost is built, so the blast has something to play.
    image.pixels.assign(64, 255);
    engine::Texture2D* texture = engine::Texture2D::createWithImage(std::move(image));
    engine::SpriteFrame* frame = engine::SpriteFrame::create(texture, {0, 0, 4, 4});
    engine::AnimationCache::getInstance()->addAnimation(engine::Animation::create({frame}, 0.06f),
                                                        "explode/explode");

    for (bool complete : {true, false}) {
        MXShadow* g = ghost(runEndingOn(12, complete).toText());
        g->start();
        // Update n shows frame n - 1, so 12 updates reach only frame 11. The thirteenth shows
        // frame 12 and must both finish the run and set off the blast.
        play(12);
        ASSERT_FALSE(g->isFinished());
        EXPECT_EQ(g->getChildrenCount(), 6u);
        play(1);
        ASSERT_TRUE(g->isFinished());
        if (complete) {
            EXPECT_EQ(g->getChildrenCount(), 6u);
            EXPECT_EQ(g->getChassisSprite()->getNumberOfRunningActions(), 0u);
            continue;
        }
        ASSERT_EQ(g->getChildrenCount(), 7u);
        const engine::Node* blast = g->getChildren().back();
        EXPECT_EQ(blast->getZOrder(), 1);
        EXPECT_EQ(blast->getPosition(), Vec2(0, 8));
        EXPECT_FLOAT_EQ(blast->getScale(), 1.2f);
        EXPECT_GE(blast->getRotation(), 0);
        EXPECT_LT(blast->getRotation(), 360);
        // The blast is turned by a whole number of degrees from 0 to 359; the exact angle is left
        // open, so only the range and the missing fraction are checked.
        EXPECT_EQ(blast->getRotation(), std::floor(blast->getRotation()));
        EXPECT_EQ(blast->getNumberOfRunningActions(), 1u);
        for (engine::Sprite* part :
             {g->getRearWheelSprite(), g->getFrontWheelSprite(), g->getFrontForkSprite(),
              g->getChassisSprite(), g->getBackForkSprite(), g->getRiderSprite()}) {
            EXPECT_EQ(part->getNumberOfRunningActions(), 1u); // fading out
        }
    }
}

TEST_F(MXShadowTest, UnreadableRecordingsShowAndPlayNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t asserts;
    };
    // Only the empty text is expected to raise an assert; bad content is turned down quietly.
    // "AAAA" decodes to 3 bytes, less than one sample, whatever count stands beside it. The case
    // marked as not complete makes sure that this alone does not cause an explosion.
    const Case cases[] = {
        {"empty", "", 1},
        {"not JSON", "{video: nope", 0},
        {"no samples", R"({"video":"","size":3,"complete":false})", 0},
        {"count without bytes", R"({"video":"AAAA","size":1000000})", 0},
    };
    for (const Case& c : cases) {
        // The list of asserts grows from case to case, so it is emptied before each ghost is
        // created.
        m_asserts.clear();
        MXShadow* g = ghost(c.text);
        EXPECT_EQ(m_asserts.size(), c.asserts) << c.name;
        EXPECT_FALSE(g->hasRecording()) << c.name;
        EXPECT_FALSE(g->isVisible()) << c.name;
        EXPECT_FALSE(g->isFinished()) << c.name;
        g->start();
        play(1);
        EXPECT_TRUE(g->isFinished()) << c.name;         // watch mode can end instead of waiting
        EXPECT_EQ(g->getChildrenCount(), 6u) << c.name; // and nothing explodes
    }
}

} // namespace
