// The menus drawn by the real GL ES 2 renderer on a headless context, in English and Chinese,
// on a 480 × 320 window and a 16:9 one: the lobby (also with friends' requests waiting), the
// level list of a scene, the garage's two tabs in both modes, the leaderboard with friends, the
// lives dialog with and without lives, the requests dialog and the friend-code dialog. Every
// picture is written to VELORAK_SCREENSHOT_DIR (default: screenshots/menus under the build
// directory) so people can look at them.
//
//   VELORAK_SCREENSHOT_DIR=/tmp/menus build/tests/ui_gl_tests --gtest_filter='MenuScreenshot*'

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKNetWrapper.h"
#include "MXASLivesDlg.h"
#include "MXFriendCodeDlg.h"
#include "MXInfo.h"
#include "MXLevelView.h"
#include "MXLobbyLayer.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "MXShopLayer.h"
#include "SHDialogQueue.h"
#include "SHScrollPage.h"
#include "ScreenshotTest.h"

#include "engine/Director.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr int kSettleFrames = 20;
constexpr const char* kNoServer = "http://127.0.0.1:1"; // nothing listens on port 1

/// A host whose social network adds friends by code and knows the player's.
class CodeHost : public RecordingHost {
public:
    bool hasFriendCodesFB() override { return true; }
    std::string getFriendCodeFB() override { return "K7M2QX9P"; }
};

class MenuScreenshotTest : public ScreenshotTest {
protected:
    MenuScreenshotTest() : ScreenshotTest("screenshots/menus") {}

    RecordingHost& host() override { return m_codeHost; }

    void SetUp() override {
        ScreenshotTest::SetUp();
        // The screens' server calls are refused at once: nothing is left in flight at the end.
        BKNetWrapper::setBaseURL(kNoServer);
    }

    void TearDown() override {
        if (m_renderer != nullptr) {
            // Let the refused requests end on their worker threads and report.
            for (int i = 0; i < 100; ++i) {
                frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        BKNetWrapper::setBaseURL("");
        ScreenshotTest::TearDown();
    }

    /// The lobby on a window of the shot's shape.
    void openLobby() {
        resetDirectorToShape();
        engine::Director::getInstance()->runWithScene(MXLobbyLayer::scene());
        frames(kSettleFrames);
    }

    /// Shows a dialog over the lobby, lets it grow in and writes the picture.
    void shootDialog(SHUI::SHDialogBase* dialog, const std::string& name) {
        ASSERT_NE(dialog, nullptr) << name;
        SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
        frames(kSettleFrames);
        shoot(name);
        SHUI::SHDialogQueue::purgeSharedQueue();
        openLobby();
    }

    static void setFriends(bool gifts, const std::vector<const char*>& nicks) {
        BKDataRcvLifeAsk record;
        record.status = 1;
        unsigned uid = 20;
        for (const char* nick : nicks) {
            BKDataGame game;
            game.uid = uid++;
            game.nick = nick;
            record.friends.push_back(game);
        }
        if (gifts) {
            BKDataShare::shareData()->lifeReceivesDidFinish(record, nullptr);
        } else {
            BKDataShare::shareData()->lifeRequestsDidFinish(record, nullptr);
        }
    }

    CodeHost m_codeHost;
};

TEST_P(MenuScreenshotTest, LobbyAndLevels) {
    BKDataGame::shareGame()->lives = 3;
    BKDataGame::shareGame()->nick = "Rae";
    MXInfo::setStarNumOfLevel(0, 0, 3);
    MXInfo::setStarNumOfLevel(0, 1, 2);
    MXInfo::setStarNumOfLevel(0, 2, 1);
    openLobby();
    shoot("lobby");
    engine::UserDefault::sharedUserDefault()->setBoolForKey(MXLobbyLayer::kFriendListKey, true);
    openLobby();
    setFriends(true, {"Ann", "Bob"});
    frames(kSettleFrames);
    shoot("lobby_requests");
    shootDialog(MXLevelView::create(0), "levels_scene1");
    shootDialog(MXLevelView::create(1), "levels_scene2");
}

TEST_P(MenuScreenshotTest, GarageAndLeaderboard) {
    openLobby();
    shootDialog(MXShopLayer::create(0, 0, 0, 0, nullptr, nullptr), "garage_bikes");
    shootDialog(MXShopLayer::create(0, 0, 0, 1, nullptr, nullptr), "garage_riders");
    shootDialog(MXShopLayer::create(0, 4, 1, 0, nullptr, nullptr), "garage_before_race");

    MXInfo::setBestTimeOfLevel(0, 4, 1530); // 25.5 s
    MXRankDlg* rank = MXRankDlg::create(0, 4, nullptr, nullptr);
    ASSERT_NE(rank, nullptr);
    BKDataRcvLevelRanking answer;
    answer.status = 1;
    answer.hasMore = true;
    const std::vector<std::pair<const char*, float>> friends = {
        {"Ann", 21.4f}, {"Bob", 24.05f}, {"Cy", 31.9f}, {"Dee", 40.0f}};
    unsigned uid = 30;
    for (const auto& [nick, seconds] : friends) {
        BKDataRankWithin100 entry;
        entry.uid = uid;
        entry.gameInfo.uid = uid++;
        entry.gameInfo.nick = nick;
        entry.gameInfo.characterID = uid % 5 + 1;
        entry.time = seconds;
        answer.ranks.push_back(entry);
    }
    rank->getRankLayer()->getRankingDidFinished(answer, nullptr);
    shootDialog(rank, "leaderboard");
}

TEST_P(MenuScreenshotTest, LivesDialogs) {
    openLobby();
    BKDataGame::shareGame()->lives = 0;
    shootDialog(MXNoMoreLifeDlg::create(), "lives_none");
    BKDataGame::shareGame()->lives = 2;
    shootDialog(MXNoMoreLifeDlg::create(), "lives_some");
    setFriends(true, {"Ann", "Bob", "Cy"});
    shootDialog(MXASLivesDlg::create(), "lives_accept");
    setFriends(true, {});
    setFriends(false, {"Dee", "Eve"});
    shootDialog(MXASLivesDlg::create(), "lives_send");
    MXFriendCodeDlg* code = MXFriendCodeDlg::create();
    ASSERT_NE(code, nullptr);
    code->typeCode("QW3R");
    shootDialog(code, "friend_code");
}

// A paged list in a dialog (scaled to the window and centred in it) shows nothing of its other
// pages outside its window: beside the window the frame is the same with those pages hidden.
TEST_P(MenuScreenshotTest, PagedListsInDialogsShowNothingOutsideTheirWindow) {
    if (std::string(GetParam().language) != "en") {
        GTEST_SKIP() << "what is clipped does not depend on the language";
    }
    constexpr float kBeside = 40; // design units left and right of the window that are compared
    constexpr int kChannelTolerance = 2;
    struct Case {
        const char* name;
        std::function<SHUI::SHDialogBase*()> open;
        std::function<SHUI::SHScrollPage*(SHUI::SHDialogBase*)> pages;
        int page;
    };
    const std::vector<Case> cases = {
        {"levels", [] { return MXLevelView::create(0); },
         [](SHUI::SHDialogBase* d) { return static_cast<MXLevelView*>(d)->getScrollPage(); }, 1},
        {"bikes", [] { return MXShopLayer::create(0, 0, 0, 0, nullptr, nullptr); },
         [](SHUI::SHDialogBase* d) { return static_cast<MXShopLayer*>(d)->getCurrentPages(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLobby();
        SHUI::SHDialogBase* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
        frames(kSettleFrames);
        SHUI::SHScrollPage* pages = c.pages(dialog);
        ASSERT_NE(pages, nullptr);
        // A middle page, with neighbours on both sides.
        pages->gotoPage(c.page, 0);
        frames(1);
        const engine::Image shown = drawFrame();
        for (engine::Node* page : pages->getPagesArray()) {
            page->setVisible(page == pages->getPagesArray()[std::size_t(c.page)]);
        }
        const engine::Image alone = drawFrame();

        const engine::Rect view = pages->getViewRect(); // design units of the window
        const float scale = float(shown.height) / 320;  // pixels per design unit
        const int top = int(std::ceil((320 - view.getMaxY()) * scale));
        const int bottom = int((320 - view.getMinY()) * scale);
        int differing = 0;
        for (const auto& [from, to] : {std::pair{view.getMinX() - kBeside, view.getMinX()},
                                       std::pair{view.getMaxX(), view.getMaxX() + kBeside}}) {
            const int x0 = std::max(int(std::ceil(from * scale)), 0);
            const int x1 = std::min(int(to * scale), shown.width);
            for (int y = top; y < bottom; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const engine::Color4B a = at(shown, x, y), b = at(alone, x, y);
                    differing += std::abs(a.r - b.r) > kChannelTolerance ||
                                 std::abs(a.g - b.g) > kChannelTolerance ||
                                 std::abs(a.b - b.b) > kChannelTolerance;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of other pages beside the window";
        SHUI::SHDialogQueue::purgeSharedQueue();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuScreenshotTest,
                         ::testing::Values(Shot{480, 320, "en"}, Shot{480, 320, "zh"},
                                           Shot{1280, 720, "en"}, Shot{1280, 720, "zh"}),
                         ShotNamer());

} // namespace
