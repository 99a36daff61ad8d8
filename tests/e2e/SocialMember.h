#pragma once

// A desktop player for the social suites: a member of the desktop social network on the
// reference server and a game account of its own, each with a data directory of its own, so that
// several players take turns in one process.

#include "BKDataShare.h"
#include "BKInterfaceUpload.h"
#include "CNCommon.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "DesktopSocial.h"
#include "Host.h"
#include "MXLobbyLayer.h"
#include "RecordingHost.h"
#include "SHCacheManager.h"
#include "SHDialogQueue.h"

#include "../common/HttpTestSupport.h"
#include "GameRunTest.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// One desktop player: its device, name and data directory, its member of the desktop network
/// (logged in on the reference server `BKNetWrapper` points at) and what the network answered it
/// last. The platform is the player's own, or one the test gives it (not owned).
class SocialMember : public DDFacebookDelegate {
public:
    SocialMember(std::string device, std::string name, engine::NullPlatform* platform = nullptr)
        : m_device(std::move(device)), m_name(std::move(name)) {
        if (platform == nullptr) {
            m_ownPlatform = std::make_unique<engine::NullPlatform>();
            m_ownPlatform->setNow(
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
            platform = m_ownPlatform.get();
        }
        m_platform = platform;
        m_social = std::make_unique<DesktopSocial>([] { return BKNetWrapper::getBaseURL(); },
                                                   [device = m_device] { return device; },
                                                   [name = m_name] { return name; });
    }
    ~SocialMember() override {
        DDFacebook::forgetDelegate(this);
        m_social.reset();
        if (m_ownPlatform) {
            std::error_code ignored;
            std::filesystem::remove_all(m_ownPlatform->writableDirectory(), ignored);
        }
    }
    SocialMember(const SocialMember&) = delete;
    SocialMember& operator=(const SocialMember&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& device() const { return m_device; }
    engine::NullPlatform& platform() const { return *m_platform; }
    DesktopSocial& social() const { return *m_social; }
    /// The member's id on the desktop network (after `logIn`).
    const std::string& socialId() const { return m_socialId; }
    /// Whether the last friend added had added this member already.
    bool isMutual() const { return m_mutual; }

    /// Runs a desktop-network call whose answer comes to this member through `host` and waits
    /// for the answer.
    void call(RecordingHost& host, const std::function<void()>& request) {
        Host::install(nullptr);
        DDFacebook::getFriends(this); // makes this the current delegate through the null host
        Host::install(&host);
        const int before = m_answers;
        request();
        ASSERT_TRUE(httptest::runFramesUntil([&] { return m_answers > before; }));
    }
    /// Joins (or logs in to) the desktop network.
    void logIn(RecordingHost& host) {
        call(host, [this] { m_social->login(); });
    }
    /// Adds `other` by its friend code.
    void addFriend(RecordingHost& host, const SocialMember& other) {
        call(host, [&] { m_social->addFriend(other.m_social->getFriendCode()); });
    }

    /// This player's game runs: its data directory, its device, a game login on the server, and
    /// the test input driver's touches delivered each frame.
    void play(RecordingHost& host) {
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(GameRunTest::kFrame); });
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        httptest::runFrames(2);
        GameRunTest::resetSingletons();
        engine::Platform::setCurrent(m_platform);
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_platform->writableDirectory());
        host.setText("getDeviceID", m_device);
        host.setText("getDeviceName", m_name);
        CNInitData();
        BKDataShare::shareData()->login();
        ASSERT_TRUE(httptest::runFramesUntil(
            [] { return BKDataShare::shareData()->getLoginInfo().status == 1; }));
    }

    /// Binds the playing game account to this member, listing `friends` as its friends, as the
    /// lobby's connection does.
    void bind(const std::vector<const SocialMember*>& friends) {
        BKDataSendBindFacebook send;
        send.fillData();
        send.facebookuid = m_socialId;
        send.nickname = m_name;
        send.accesstoken = m_token;
        send.expirationdate = m_expiration;
        std::string ids;
        for (const SocialMember* other : friends) {
            ids += (ids.empty() ? "" : ",") + other->socialId();
        }
        send.fbuids = "[" + ids + "]";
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

    void fbLoginDidFinish(const std::string& uid, const std::string&, const std::string&,
                          const std::string&, const std::string& accessToken,
                          double expiry) override {
        m_socialId = uid;
        m_token = accessToken;
        m_expiration = expiry;
        ++m_answers;
    }
    void fbAddFriendDidFinish(bool isMutual, const std::string&) override {
        m_mutual = isMutual;
        ++m_answers;
    }
    void fbLoginDidFailed(const std::string&) override { ++m_answers; }
    void fbAddFriendDidFailed(const std::string&) override { ++m_answers; }

private:
    /// Hears the binding's answer.
    struct BindAnswer : BKInterfaceUploadDelegate {
        void uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                     BKNetInterface*) override {
            status = static_cast<int>(record.status);
        }
        int status = -1;
    };

    std::string m_device;
    std::string m_name;
    std::unique_ptr<engine::NullPlatform> m_ownPlatform;
    engine::NullPlatform* m_platform = nullptr;
    std::unique_ptr<DesktopSocial> m_social;
    std::string m_socialId;
    std::string m_token;
    double m_expiration = 0;
    bool m_mutual = false;
    int m_answers = 0;
};
