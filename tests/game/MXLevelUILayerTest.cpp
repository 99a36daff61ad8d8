#include "RideTestFixture.h"

#include "MXFollow.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace {

class MXLevelUILayerTest : public RideTest {};

TEST_F(MXLevelUILayerTest, BuildsBackgroundsRideAndHintsInOrder) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    const auto& children = m_controller->getChildren();
    // Backgrounds and the ride at z −1 (endless, far, near, ride), then the hint shadows and
    // the hint labels above them.
    ASSERT_GE(children.size(), 8u);
    EXPECT_EQ(children[0], m_controller->getEndlessBackground());
    EXPECT_EQ(children[1], m_controller->getFarBackground());
    EXPECT_EQ(children[2], m_controller->getNearBackground());
    EXPECT_EQ(children[3], m_controller->getLevelLayer());
    EXPECT_EQ(m_controller->getLevelLayer()->getAnchorPoint(), (engine::Vec2{0, 0}));
    EXPECT_EQ(m_controller->getLevelLayer()->getFollowAction()->getNearBackground(),
              m_controller->getNearBackground());

    engine::Label* start = m_controller->getStartHintLabel();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getString(), "Touch To Start!");
    EXPECT_EQ(start->getPosition(), (engine::Vec2{240, 232}));
    EXPECT_EQ(start->getZOrder(), 1);
    EXPECT_EQ(m_controller->getStartHintShadow()->getPosition(), (engine::Vec2{242, 230}));
    EXPECT_EQ(m_controller->getStartHintShadow()->getColor(), (engine::Color3B{0, 0, 0}));
    EXPECT_TRUE(m_controller->isStartHintShown());
    EXPECT_EQ(m_controller->getResumeHintLabel()->getString(), "Touch To Resume!");
    EXPECT_EQ(m_controller->getResumeHintLabel()->getOpacity(), 0);
    EXPECT_FALSE(m_controller->isResumeHintShown());
    EXPECT_EQ(m_controller->getTriesCount(), 3u);
    EXPECT_TRUE(m_controller->isStartAllowed());

    // The first touch starts the ride and the start hint fades out.
    engine::InputDriver::getInstance()->tap({300, 100});
    frames(1);
    EXPECT_FALSE(m_controller->isStartHintShown());
    frames(15);
    EXPECT_EQ(start->getOpacity(), 0);
    EXPECT_EQ(m_controller->getStartHintShadow()->getOpacity(), 0);

    // A rebuild shows it again and reuses the labels.
    m_controller->startGame();
    EXPECT_EQ(m_controller->getStartHintLabel(), start);
    EXPECT_EQ(start->getOpacity(), 255);
    EXPECT_TRUE(m_controller->isStartHintShown());
}

TEST_F(MXLevelUILayerTest, ZoomFollowsTheMeanSpeedOfTheLastSecond) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    MXLevelLayer* layer = ride();
    // Standing still keeps the zoom at 1 (the bike only settles on its springs).
    frames(90);
    EXPECT_NEAR(layer->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(m_controller->getSpeedWindowCount(), 60u);

    // Riding zooms out; each frame covers 2 % of the way to the aimed zoom, and the
    // backgrounds zoom less.
    engine::InputDriver::getInstance()->touchDown(1, {400, 100});
    frames(60);
    const float before = layer->getScale();
    const float mean = m_controller->getSpeedWindowMean();
    frames(1);
    const float after = layer->getScale();
    EXPECT_LT(after, before);
    const float aimed = 1 + m_controller->getSpeedWindowMean() * -0.018888887f;
    EXPECT_FLOAT_EQ(after, before + (aimed - before) * 0.02f);
    EXPECT_GT(m_controller->getSpeedWindowMean(), mean);
    EXPECT_FLOAT_EQ(m_controller->getNearBackground()->getScale(), 4 / (1 / after + 3));
    EXPECT_FLOAT_EQ(m_controller->getFarBackground()->getScale(), 16 / (1 / after + 15));
    EXPECT_EQ(m_controller->getSpeedWindowCount(), 60u);

    // A paused ride leaves the zoom and the speed window alone.
    m_controller->pauseGame();
    frames(10);
    EXPECT_EQ(layer->getScale(), after);
}

TEST_F(MXLevelUILayerTest, ZoomFreezesAfterACrash) {
    std::vector<RidePiece> pieces = flatLevel();
    pieces.push_back({"00000", 560, 135, 4});
    writeLevel(0, 20, pieces);
    openRace(0, 20);
    rideUntilOver(600);
    ASSERT_TRUE(ride()->getBike()->isCrashed());
    const float frozen = ride()->getScale();
    frames(20);
    EXPECT_EQ(ride()->getScale(), frozen);
}

TEST_F(MXLevelUILayerTest, BackKeyPausesTheRideAndTakesTheRaceOffTheStage) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    engine::InputDriver* input = engine::InputDriver::getInstance();
    input->tap({300, 100});
    frames(5);
    input->pressBack();
    frames(1);
    EXPECT_TRUE(ride()->isPaused());
    EXPECT_FALSE(m_controller->isRunning()) << "the pause pop-up has the stage";
    EXPECT_TRUE(played(m_sound, "pauseAllEffects"));

    // Back on the stage while paused (the pop-up closed): "Touch To Resume!".
    m_controller->getResumeHintLabel()->setOpacity(0);
    m_controller->onEnter();
    EXPECT_EQ(m_controller->getResumeHintLabel()->getOpacity(), 255);
    EXPECT_TRUE(m_controller->isResumeHintShown());
}

TEST_F(MXLevelUILayerTest, WatchModeIgnoresTheBackKey) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12, kMXCameraModeWatch);
    engine::InputDriver::getInstance()->pressBack();
    frames(1);
    EXPECT_FALSE(ride()->isPaused());
    EXPECT_EQ(ride()->getBike(), nullptr);
}

} // namespace
