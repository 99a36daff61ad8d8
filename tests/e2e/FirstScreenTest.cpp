// The game's first screen against the reference server on loopback: the loading bar follows the
// login, then the lobby opens — also when there is no server at all — unless the server names a
// newer version of the game, optional or forced.

#include "BKDialog.h"
#include "MXFirstLayer.h"

#include "GameRunTest.h"

#include "engine/ProgressTimer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class FirstScreenTest : public GameRunTest {
protected:
    /// Runs the first screen; the first screen layer.
    MXFirstLayer* openFirstScreen() {
        engine::Scene* scene = MXFirstLayer::scene();
        m_first = nullptr;
        for (engine::Node* child : scene->getChildren()) {
            m_first = m_first != nullptr ? m_first : dynamic_cast<MXFirstLayer*>(child);
        }
        engine::Director::getInstance()->runWithScene(scene);
        httptest::runFrames(1);
        return m_first;
    }

    /// Whether the first screen has handed over to the lobby.
    static bool inLobby() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            return false;
        }
        for (engine::Node* child : scene->getChildren()) {
            if (dynamic_cast<MXFirstLayer*>(child) != nullptr) {
                return false;
            }
        }
        return true;
    }

    /// The message dialog on show, if any.
    static BKDialog* dialog() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            return nullptr;
        }
        // The queue shows a dialog on a dimming layer of its own.
        for (engine::Node* child : scene->getChildren()) {
            for (engine::Node* inner : child->getChildren()) {
                if (auto* found = dynamic_cast<BKDialog*>(inner); found != nullptr) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    MXFirstLayer* m_first = nullptr;
};

TEST_F(FirstScreenTest, LoginFillsTheBarAndOpensTheLobby) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    openFirstScreen();
    ASSERT_NE(m_first, nullptr);
    int frames = 1;
    float lastPercent = 0;
    bool steady = true;
    ASSERT_TRUE(httptest::runFramesUntil([&] {
        if (!inLobby()) {
            const float percent = m_first->getProgressBar()->getPercentage();
            steady = steady && percent >= lastPercent && percent - lastPercent <= 1;
            lastPercent = percent;
            ++frames;
        }
        return inLobby();
    }));
    EXPECT_TRUE(steady) << "one percent a frame at most";
    EXPECT_GE(frames, 100) << "the bar runs from empty to full";
    EXPECT_FALSE(BKDataShare::shareData()->isNeedLogin());
    EXPECT_NE(BKDataGame::shareGame()->uid, 0u);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(m_host.countOf("openURL"), 0u);
}

TEST_F(FirstScreenTest, WithoutAServerTheLobbyOpensAllTheSame) {
    // A port nobody listens on: the connection is refused at once.
    BKNetWrapper::setBaseURL("http://127.0.0.1:9");
    openFirstScreen();
    ASSERT_TRUE(httptest::runFramesUntil([] { return inLobby(); }));
    EXPECT_TRUE(BKDataShare::shareData()->isNeedLogin());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FirstScreenTest, UpdateDialogsFollowTheServersVersions) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool pressOK;
        std::size_t storeOpened;
        bool lobby;
    };
    const std::vector<Case> cases = {
        {"optional update, later", {"--latest-version", "9.0"}, false, 0, true},
        {"optional update, now", {"--latest-version", "9.0"}, true, 1, true},
        {"forced update", {"--minimum-version", "9.0", "--latest-version", "9.0"}, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--download-url", "https://store.example/velorak"});
        ASSERT_TRUE(startServer(options));
        m_host.clearCalls();
        openFirstScreen();
        ASSERT_TRUE(httptest::runFramesUntil([] { return dialog() != nullptr || inLobby(); }));
        httptest::runFrames(30); // the dialog grows in
        BKDialog* asked = dialog();
        ASSERT_NE(asked, nullptr);
        EXPECT_FALSE(inLobby());
        EXPECT_EQ(asked->getCancelButton() != nullptr, !c.pressOK || c.lobby);
        if (c.pressOK) {
            asked->clickOK(nullptr);
        } else {
            asked->clickCancel(nullptr);
        }
        httptest::runFrames(60);
        EXPECT_EQ(m_host.countOf("openURL"), c.storeOpened);
        if (c.storeOpened > 0) {
            EXPECT_EQ(m_host.callsTo("openURL").front().arguments.at(0),
                      "https://store.example/velorak");
        }
        EXPECT_EQ(inLobby(), c.lobby);
        if (!c.lobby) {
            EXPECT_NE(dialog(), nullptr) << "a forced update asks again";
        }
        engine::Director::getInstance()->reset();
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_server->stop();
        resetSingletons();
        std::filesystem::remove(m_directory + "server.db");
    }
}

} // namespace
