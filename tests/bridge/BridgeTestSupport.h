#pragma once

#include "Bridge.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bridgetest {

/// One frame's scheduler step: runs what the receivers handed to the main thread.
inline void runFrame() {
    engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

/// A RecordingHost installed for the test, and bridge state that is left clean for the next.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        runFrame(); // nothing left over from an earlier test
        Host::install(&host);
    }
    void TearDown() override {
        runFrame();
        Host::install(nullptr);
        DDWeixin::reset();
        DDNative::reset();
        DDApplication::setDeviceTokenHandler(nullptr);
        DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("");
    }

    RecordingHost host;
};

/// Observes one notification name and keeps what was posted.
class NotificationRecorder : public engine::Ref {
public:
    struct Post {
        engine::Ref* object = nullptr;
        std::string text;                              // a DDString's text
        std::map<std::string, std::string> dictionary; // a DDDictionary's entries
    };

    explicit NotificationRecorder(const std::string& name) : m_name(name) {
        engine::NotificationCenter::getInstance()->addObserver(
            this, engine::callfuncO_selector(&NotificationRecorder::onPost), name);
    }
    ~NotificationRecorder() override {
        engine::NotificationCenter::getInstance()->removeObserver(this, m_name);
    }

    void onPost(engine::Ref* object) {
        Post post;
        post.object = object;
        if (auto* text = dynamic_cast<DDString*>(object)) {
            post.text = text->getText();
        }
        if (auto* dictionary = dynamic_cast<DDDictionary*>(object)) {
            post.dictionary = dictionary->entries();
        }
        posts.push_back(post);
    }

    std::vector<Post> posts;

private:
    std::string m_name;
};

} // namespace bridgetest
