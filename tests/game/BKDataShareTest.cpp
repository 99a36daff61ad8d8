/*
 * Checks the fixed data that BKDataShare offers, the localisation of its names, and the reminder
 * for full lives. The catalogue is filled when the singleton is created, so language and text
 * resources have to be in place before the first shareData call of a test. Settings such as the
 * life period are looked up at the time of the call and may change afterwards. The scene table is
 * a global, checked by deriving its picture paths from the index.
 */
#include "GameTestFixture.h"

#include "BKDataShare.h"
#include "BKDataStage.h"
#include "CNCommon.h"
#include "MXInfo.h"

namespace {

class BKDataShareTest : public GameTest {};

// Moto ids run from 1 to 8 and character ids from 1 to 6. An id outside the range gives a null
// pointer, not an assertion, which the empty list at the end confirms.
TEST_F(BKDataShareTest, CatalogueLookUps) {
    const BKDataShare* share = BKDataShare::shareData();
    ASSERT_EQ(share->getMotos().size(), 8u);
    ASSERT_EQ(share->getCharacters().size(), 6u);
    EXPECT_TRUE(share->getStages().empty());

    EXPECT_EQ(share->getMoto(9), nullptr);
    EXPECT_EQ(share->getMoto(0), nullptr);
    EXPECT_EQ(share->getCharacter(0), nullptr);
    EXPECT_EQ(share->getCharacter(7), nullptr);

    const BKDataMoto* superBike = share->getMoto(3);
    ASSERT_NE(superBike, nullptr);
    EXPECT_EQ(superBike->id, 3u);
    EXPECT_EQ(superBike->name, "Super Bike");
    EXPECT_EQ(superBike->description, "It's a super bike with heavy armor");
    const unsigned cfg[4] = {0, 1, 0, 0};
    // Compares four values, so the cfg of a moto must hold at least four.
    EXPECT_TRUE(std::equal(std::begin(cfg), std::end(cfg), std::begin(superBike->cfg)));
    EXPECT_EQ(superBike->shopImage, "mt/moto3_shop.png");
    EXPECT_EQ(superBike->wheelImage, "moto/moto3_wheel.png");
    EXPECT_EQ(superBike->backForkImage, "moto/moto3_backFork.png");
    EXPECT_EQ(superBike->frontForkImage, "moto/moto3_frontFork.png");
    EXPECT_EQ(superBike->chassisImage, "moto/moto3_chassis.png");
    EXPECT_EQ(share->getMoto(2)->cfg[1], 2u);
    EXPECT_EQ(share->getMoto(8)->name, "Fox Bike");
    EXPECT_EQ(share->getMoto(1)->description, "");

    const BKDataCharacter* police = share->getCharacter(6);
    ASSERT_NE(police, nullptr);
    EXPECT_EQ(police->name, "Police");
    EXPECT_EQ(police->avatarImage, "avatar/tx_p6_1.png");
    EXPECT_EQ(police->bodyImage, "role/role6_body.png");
    EXPECT_EQ(police->picture, "character/p6_1.png");
    EXPECT_EQ(police->secondPicture, "character/p6_1.png");

    // The position in the list is the id less one; the test that maps twice relies on this.
    for (unsigned id = 1; id <= 8; ++id) {
        EXPECT_EQ(share->getMotos()[id - 1].id, id);
    }
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(BKDataShareTest, NamesAreLocalised) {
    // The English text is the key. The file and the language come before shareData, because the
    // names are filled in while the catalogue is built.
    writeResource("zh.string", "\"Super Bike\" = \"超级摩托\";\n\"Ninja\" = \"忍者\";\n"
                               "\"It's a super bike with heavy armor\" = \"重甲\";\n");
    m_platform.setLanguageCode("zh");
    const BKDataShare* share = BKDataShare::shareData();
    EXPECT_EQ(share->getMoto(3)->name, "超级摩托");
    EXPECT_EQ(share->getMoto(3)->description, "重甲");
    EXPECT_EQ(share->getCharacter(3)->name, "忍者");
    // Untranslated names stay English.
    EXPECT_EQ(share->getCharacter(1)->name, "Jack");
}

// Creation has already mapped the catalogue once. A second call raises two assertions but still
// appends, which doubles the motos from 8 to 16.
TEST_F(BKDataShareTest, MappingTwiceRaisesTheBoxAndGoesOn) {
    BKDataShare* share = BKDataShare::shareData();
    share->initLocalMapping();
    ASSERT_EQ(m_asserts.size(), 2u);
    EXPECT_NE(m_asserts[0].find("DataObjects/BKDataShare"), std::string::npos) << m_asserts[0];
    // The line number is left open, so edits to the mapping code do not break the test.
    EXPECT_NE(m_asserts[0].find("function:initLocalMapping line:"), std::string::npos);
    EXPECT_EQ(share->getMotos().size(), 16u);
    // Look-ups still find the first entry of an id.
    EXPECT_EQ(share->getMoto(3), &share->getMotos()[2]);
}

// Shows that the period follows the lock of scene 1 at the moment of the call, and that a full
// count cancels the reminder instead of planning one.
TEST_F(BKDataShareTest, FullLivesReminderFollowsTheLifePeriod) {
    CNInitData();
    BKDataShare* share = BKDataShare::shareData();
    settings()->setIntegerForKey("SANDBOX_SECONDS_PER_LIFE", 1200);

    // Scene 1 locked: a life takes 300 s, whatever the server said.
    EXPECT_EQ(share->getSecondsPerLife(), 300);
    share->sendLifeFullNotification(4);
    MXInfo::unlockScene(1);
    // Drops the reminder just planned under the locked period, so that one entry is expected
    // below.
    clearHostCalls();
    EXPECT_EQ(share->getSecondsPerLife(), 1200);
    share->sendLifeFullNotification(0);
    share->sendLifeFullNotification(5);
    share->sendLifeFullNotification(7);
    const auto planned = plannedNotifications();
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].id, 2);
    // Five missing lives at 1200 s each plus 60 s make 6060 s. The calls with 5 and 7 lives each
    // cancel id 2.
    EXPECT_EQ(planned[0].seconds, 1200 * 5 + 60);
    EXPECT_EQ(cancelledNotifications(), (std::vector<int>{2, 2}));
}

// Paths are built from the index, starting with scene0. The endless background is a .jpg, the
// other pictures are .png, so a table row copied with the wrong ending fails here.
TEST_F(BKDataShareTest, SceneTableNamesEverySceneImage) {
    CNInitData();
    for (int i = 0; i < kCNSceneAmount; ++i) {
        const std::string n = std::to_string(i);
        const BKDataStage& stage = g_bkAloneScene[i];
        EXPECT_EQ(stage.ground, "scene/scene" + n + "_ground.png");
        EXPECT_EQ(stage.road, "scene/scene" + n + "_road.png");
        EXPECT_EQ(stage.rail, "scene/scene" + n + "_rail.png");
        EXPECT_EQ(stage.background2, "scene/scene" + n + "_bg2.png");
        EXPECT_EQ(stage.background3, "scene/scene" + n + "_bg3.png");
        EXPECT_EQ(stage.backgroundInfinity, "scene/scene" + n + "_bginfinity.jpg");
    }
    EXPECT_EQ(engine::FileUtils::getInstance()->getResourceDirectory(), "iphone");
}

} // namespace
