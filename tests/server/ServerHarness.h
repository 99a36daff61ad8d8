#pragma once

#include "DatabasePool.h"
#include "HttpServer.h"
#include "ServerConfig.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace servertest {

/// The store the suite runs against: "sqlite" or "postgres" (set by the suite's --store).
const std::string& storeKind();

/// True when the suite's store cannot run here (PostgreSQL not installed, outside CI).
bool storeMissing();

/// The address of a new, empty store of the suite's kind: a fresh SQLite file, or a fresh
/// schema in the suite's throw-away PostgreSQL cluster.
std::string freshStoreUrl();

/// Form parameters in order.
using Form = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes every byte except letters, digits and "-._~", as the game does.
std::string encode(const std::string& text);

/// A form body of `form`, each value encoded.
std::string formBody(const Form& form);

/// One answer as the client sees it.
struct Reply {
    int http = 0;
    std::string text;
    Json::Value json;
    /// "RESULT"."STATUS" (-1 when the answer is not such a document).
    int status() const;
};

/// A logged-in player: what the game keeps after its login.
struct Session {
    std::int64_t userId = 0;
    std::string sessionId;
    std::string nick;
};

/// A member of the desktop social network as its client keeps it.
struct SocialLogin {
    std::string socialId;
    std::string token;
    std::string friendCode;
};

/// A real server on a free loopback port over a fresh store, with a clock the test moves.
class ServerHarness {
public:
    /// Starts with `config` (its store and listen address are replaced).
    explicit ServerHarness(server::ServerConfig config = {});
    ~ServerHarness();

    /// POSTs `body` as a form (or with `contentType`) to `path`.
    Reply post(const std::string& path, const std::string& body,
               const std::string& contentType = "application/x-www-form-urlencoded");
    /// POSTs `form` with the common parameters of `session` after it, as the game builds it.
    Reply call(const std::string& path, const Session& session, const Form& form = {});
    /// Logs in the device; the test fails when the login does.
    Session login(const std::string& deviceId, const std::string& nick = "Phone");

    /// Signs a device in to the desktop social network.
    SocialLogin socialLogin(const std::string& deviceId, const std::string& name);
    /// Calls the desktop social network as `member`.
    Reply social(const std::string& call, const SocialLogin& member, const Form& form = {});
    /// Binds the player to their desktop social login, listing `friendIds` as their friends.
    Reply bind(const Session& player, const SocialLogin& member,
               const std::vector<std::string>& friendIds, const std::string& nick = "");
    /// Two players who are friends: social logins, codes added both ways, both bound.
    std::pair<Session, Session> friends(const std::string& first, const std::string& second);

    /// Rows in a table of the store.
    std::int64_t rows(const std::string& table);
    /// Moves the server's clock by `seconds`.
    void advance(std::int64_t seconds) { m_now += seconds; }
    /// The server's current time.
    std::int64_t now() const { return m_now; }
    /// The server's store.
    server::DatabasePool& pool() { return *m_pool; }
    /// The configuration in force.
    const server::ServerConfig& config() const { return m_config; }
    /// The port it listens on.
    int port() const { return m_http->port(); }

private:
    server::ServerConfig m_config;
    std::atomic<std::int64_t> m_now{1'800'000'000};
    std::unique_ptr<server::DatabasePool> m_pool;
    std::unique_ptr<server::HttpServer> m_http;
    std::thread m_thread;
};

/// Base of the tests that run on the suite's store: each gets its own server over a fresh store
/// (`server`). Their suites are named Store*, so the PostgreSQL run picks them.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (storeMissing()) {
            GTEST_SKIP() << "PostgreSQL is not installed";
        }
        server = std::make_unique<ServerHarness>(configure());
    }
    /// The configuration the server starts with; tests override to change it.
    virtual server::ServerConfig configure() { return {}; }

    std::unique_ptr<ServerHarness> server;
};

} // namespace servertest
