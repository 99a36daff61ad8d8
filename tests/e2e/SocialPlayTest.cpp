// Two desktop players on one reference server, each with a data directory of its own: they
// become friends by friend code and bind their game accounts, see each other's time on a
// level's leaderboard, and one asks for a life that the other gives through the lobby's badge
// and the requests dialog.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKInterfaceLife.h"
#include "BKInterfaceUpload.h"
#include "BKNetWrapper.h"
#include "CNCommon.h"
#include "DDApplication.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "DesktopSocial.h"
#include "Host.h"
#include "MXASLivesDlg.h"
#include "MXInfo.h"
#include "MXLobbyLayer.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "RecordingHost.h"
#include "SHBadgeNumber.h"
#include "SHCacheManager.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHUserDefault.h"

#include "../common/HttpTestSupport.h"
#include "ReferenceServer.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

/// What the desktop network answered last.
class SocialAnswers : public DDFacebookDelegate {
public:
    void fbLoginDidFinish(const std::string& uid, const std::string&, const std::string&,
                          const std::string&, const std::string& accessToken,
                          double expiry) override {
        socialId = uid;
        token = accessToken;
        expiration = expiry;
        ++answers;
    }
    void fbAddFriendDidFinish(bool isMutual, const std::string&) override {
        mutual = isMutual;
        ++answers;
    }
    void fbLoginDidFailed(const std::string&) override { ++answers; }
    void fbAddFriendDidFailed(const std::string&) override { ++answers; }
    std::string socialId, token;
    double expiration = 0;
    bool mutual = false;
    int answers = 0;
};

/// Hears the binding's answer.
class BindAnswer : public BKInterfaceUploadDelegate {
public:
    void uploadFacebookDidFinish(const BKDataRcvBindFacebook& record, BKNetInterface*) override {
        status = static_cast<int>(record.status);
    }
    int status = -1;
};

/// Hears the ask's answer.
class AskAnswer : public BKInterfaceLifeDelegate {
public:
    void askLifeDidFinish(const BKDataRcv& record, BKNetInterface*) override {
        status = static_cast<int>(record.status);
    }
    int status = -1;
};

struct Player {
    std::string device;
    std::string name;
    std::unique_ptr<engine::NullPlatform> platform;
    std::unique_ptr<DesktopSocial> social;
    SocialAnswers answers;
};

class SocialPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ann.device = "desktop-ann";
        m_ann.name = "Ann";
        m_bob.device = "desktop-bob";
        m_bob.name = "Bob";
        for (Player* p : {&m_ann, &m_bob}) {
            p->platform = std::make_unique<engine::NullPlatform>();
            p->platform->setNow(
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
            const std::string device = p->device;
            const std::string name = p->name;
            p->social = std::make_unique<DesktopSocial>([] { return BKNetWrapper::getBaseURL(); },
                                                        [device] { return device; },
                                                        [name] { return name; });
        }
        engine::Platform::setCurrent(m_ann.platform.get());
        engine::Sound::setCurrent(&m_sound);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_savedRoot = files->getResourceRoot();
        files->setResourceRoot(VELORAK_BINARY_DIR "/Resources/");
        m_server =
            std::make_unique<ReferenceServer>(m_ann.platform->writableDirectory() + "server.db");
        ASSERT_TRUE(m_server->start());
        BKNetWrapper::setBaseURL(m_server->url());
        m_host.setText("getAppVersion", "1.0");
        m_host.setText("getLanguageCode", "en");
        Host::install(&m_host);
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }

    void TearDown() override {
        DDFacebook::forgetDelegate(&m_ann.answers);
        DDFacebook::forgetDelegate(&m_bob.answers);
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::Director::getInstance()->reset();
        httptest::runFrames(3);
        m_ann.social.reset();
        m_bob.social.reset();
        BKNetWrapper::setBaseURL("");
        m_server->stop();
        Host::install(nullptr);
        resetSingletons();
        engine::FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        engine::Sound::setCurrent(nullptr);
        engine::Platform::setCurrent(nullptr);
        for (Player* p : {&m_ann, &m_bob}) {
            std::error_code ignored;
            std::filesystem::remove_all(p->platform->writableDirectory(), ignored);
        }
    }

    static void resetSingletons() {
        SHSupports::SHUserDefault::purgeSharedUserDefault();
        engine::UserDefault::purgeSharedUserDefault();
        BKDataShare::purgeShareData();
        BKDataGame::purgeShareGame();
        BKDataChartboost::purgeShareChartboost();
        SHLanguages::purgeCurLanguages();
    }

    /// The game of one player runs: its data directory, its device, a game login.
    void playAs(Player& p) {
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        httptest::runFrames(2);
        resetSingletons();
        engine::Platform::setCurrent(p.platform.get());
        SHSupports::SHCacheManager::shareManager()->setCachePath(p.platform->writableDirectory());
        m_host.setText("getDeviceID", p.device);
        m_host.setText("getDeviceName", p.name);
        CNInitData();
        BKDataShare::shareData()->login();
        ASSERT_TRUE(httptest::runFramesUntil(
            [] { return BKDataShare::shareData()->getLoginInfo().status == 1; }));
    }

    /// Runs a social call with its answer going to the player's delegate.
    void social(Player& p, const std::function<void()>& call) {
        Host::install(nullptr);
        DDFacebook::getFriends(&p.answers); // makes it the current delegate through the null host
        Host::install(&m_host);
        const int before = p.answers.answers;
        call();
        ASSERT_TRUE(httptest::runFramesUntil([&] { return p.answers.answers > before; }));
    }

    /// Binds the playing player's game account to its desktop member, listing `friendId`.
    void bind(Player& p, const std::string& friendId) {
        BKDataSendBindFacebook send;
        send.fillData();
        send.facebookuid = p.answers.socialId;
        send.nickname = p.name;
        send.accesstoken = p.answers.token;
        send.expirationdate = p.answers.expiration;
        send.fbuids = "[" + friendId + "]";
        BindAnswer answer;
        engine::RefPtr<BKInterfaceUpload> upload(BKInterfaceUpload::create());
        upload->setDelegate(&answer);
        upload->uploadFacebook(send);
        ASSERT_TRUE(httptest::runFramesUntil([&] { return answer.status >= 0; }));
        EXPECT_EQ(answer.status, 1);
        upload->setDelegate(nullptr);
        engine::UserDefault::sharedUserDefault()->setBoolForKey(MXLobbyLayer::kFriendListKey, true);
        engine::UserDefault::sharedUserDefault()->flush();
    }

    engine::NullSound m_sound;
    RecordingHost m_host;
    std::unique_ptr<ReferenceServer> m_server;
    std::string m_savedRoot;
    Player m_ann;
    Player m_bob;
};

TEST_F(SocialPlayTest, FriendsByCodeShareLeaderboardsAndLives) {
    // Both join the desktop network and add each other's code.
    social(m_ann, [&] { m_ann.social->login(); });
    social(m_bob, [&] { m_bob.social->login(); });
    social(m_ann, [&] { m_ann.social->addFriend(m_bob.social->getFriendCode()); });
    EXPECT_FALSE(m_ann.answers.mutual);
    social(m_bob, [&] { m_bob.social->addFriend(m_ann.social->getFriendCode()); });
    EXPECT_TRUE(m_bob.answers.mutual);

    // Both bind their game accounts; Bob sets a time on level 2-5 (scene 1, level 4).
    playAs(m_ann);
    bind(m_ann, m_bob.answers.socialId);
    const unsigned annUid = BKDataGame::shareGame()->uid;
    playAs(m_bob);
    bind(m_bob, m_ann.answers.socialId);
    BKDataShare::shareData()->uploadScore(1, 4, 33.5f);
    httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(1, 4) > 0; }, 5.0);

    // Ann's leaderboard of 2-5 shows Bob's time.
    playAs(m_ann);
    MXInfo::setBestTimeOfLevel(1, 4, 40 * 60);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(MXRankDlg::create(1, 4, nullptr, nullptr), 0);
    httptest::runFrames(2);
    MXRankDlg* rank = nullptr;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren()) {
        for (engine::Node* inner : child->getChildren()) {
            rank = rank != nullptr ? rank : dynamic_cast<MXRankDlg*>(inner);
        }
    }
    ASSERT_NE(rank, nullptr);
    MXRankLayer* board = rank->getRankLayer();
    ASSERT_TRUE(httptest::runFramesUntil([&] { return board->getRanking().status == 1; }));
    httptest::runFrames(2);
    EXPECT_EQ(board->rowTexts(0).rank, "2");
    EXPECT_EQ(board->rowTexts(1).name, "Bob");
    EXPECT_EQ(board->rowTexts(1).time, "33.50 sec");

    // Ann is out of lives and asks her friends (the desktop picker: every friend).
    BKDataGame::shareGame()->lives = 0;
    BKDataGame::shareGame()->flush();
    std::string reached;
    {
        struct Picker : DDFacebookDelegate {
            void fbSendRequstDidFinish(const std::string& result) override { text = result; }
            std::string text;
        } picker;
        Host::install(nullptr);
        DDFacebook::getFriends(&picker);
        Host::install(&m_host);
        m_ann.social->sendRequest("I'm out of lives, could you please send me one?", "");
        ASSERT_TRUE(httptest::runFramesUntil([&] { return !picker.text.empty(); }));
        reached = picker.text;
        DDFacebook::forgetDelegate(&picker);
    }
    EXPECT_EQ(reached, "[" + m_bob.answers.socialId + "]");
    BKDataSendAskLife ask;
    ask.fillData();
    ask.uids = reached;
    AskAnswer asked;
    engine::RefPtr<BKInterfaceLife> life(BKInterfaceLife::create());
    life->setDelegate(&asked);
    life->askLife(ask);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return asked.status >= 0; }));
    EXPECT_EQ(asked.status, 1);
    life->setDelegate(nullptr);

    // Bob's lobby shows the badge; he gives the life from the requests dialog.
    playAs(m_bob);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    auto lobbyOnStage = [] {
        for (engine::Node* child :
             engine::Director::getInstance()->getRunningScene()->getChildren()) {
            if (auto* lobby = dynamic_cast<MXLobbyLayer*>(child)) {
                return lobby;
            }
        }
        return static_cast<MXLobbyLayer*>(nullptr);
    };
    MXLobbyLayer* lobby = lobbyOnStage();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    EXPECT_EQ(lobby->getBadge()->getNumber(), 1);
    lobby->clickFacebook();
    httptest::runFrames(20);
    MXASLivesDlg* give = nullptr;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren()) {
        for (engine::Node* inner : child->getChildren()) {
            give = give != nullptr ? give : dynamic_cast<MXASLivesDlg*>(inner);
        }
    }
    ASSERT_NE(give, nullptr);
    give->AllSelect();
    give->Send();
    ASSERT_TRUE(httptest::runFramesUntil([&] { return !lobby->getHasRequests(); }));

    // Ann's lobby shows the gift; she accepts it and has a life.
    playAs(m_ann);
    EXPECT_EQ(BKDataGame::shareGame()->uid, annUid);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    lobby = lobbyOnStage();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    lobby->clickFacebook();
    httptest::runFrames(20);
    MXASLivesDlg* accept = nullptr;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren()) {
        for (engine::Node* inner : child->getChildren()) {
            accept = accept != nullptr ? accept : dynamic_cast<MXASLivesDlg*>(inner);
        }
    }
    ASSERT_NE(accept, nullptr);
    accept->AllSelect();
    accept->Send();
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataGame::shareGame()->lives == 1; }));
}

} // namespace
