#pragma once

#include "MenuTestFixture.h"

#include "BKDataGame.h"
#include "BKNetWrapper.h"

#include "../common/HttpTestSupport.h"
#include "../common/LoopbackServer.h"

#include <map>
#include <string>
#include <vector>

/// The menus against a game server on loopback that answers as each test scripts it, with the
/// player logged in (so the screens' requests go out at once).
class OnlineMenuTest : public MenuTest {
protected:
    /// The player's game user id.
    static constexpr unsigned kPlayerUid = 7;

    void SetUp() override {
        MenuTest::SetUp();
        BKNetWrapper::setBaseURL(m_server.url());
        BKDataGame::shareGame()->uid = kPlayerUid;
    }

    /// The forms of the requests on `path` the server has received, oldest first.
    std::vector<std::multimap<std::string, std::string>> formsTo(const std::string& path) const {
        std::vector<std::multimap<std::string, std::string>> forms;
        for (const loopback::Received& r : m_server.received()) {
            if (r.path == path) {
                forms.push_back(r.form);
            }
        }
        return forms;
    }
    /// Runs frames until the server has received a request on `path` (5 s at the most): the
    /// first one's form, or empty.
    std::multimap<std::string, std::string> waitForRequest(const std::string& path) {
        httptest::runFramesUntil([&] { return !formsTo(path).empty(); }, 5.0);
        const auto forms = formsTo(path);
        return forms.empty() ? std::multimap<std::string, std::string>() : forms.front();
    }

    loopback::Server m_server;
};
