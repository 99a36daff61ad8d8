#include "ServerHarness.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace servertest {
namespace {

// Takes the room of the test process's files away (its file size limit at one byte, as a full
// disk or an exhausted quota would) for as long as it lives. Writes past the limit fail with an
// error instead of a signal, as in velorak-server.
class NoRoomForFiles {
public:
    NoRoomForFiles() {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit full = m_limit;
        full.rlim_cur = 1;
        m_active = setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~NoRoomForFiles() {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    NoRoomForFiles(const NoRoomForFiles&) = delete;
    NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};

// The SQLite store runs out of room while the server runs: uploads are refused with status 0
// (HTTP 503) and stored nowhere, never answered as stored; reads go on; once there is room
// again the same server stores at once.
TEST(SqliteOutage, StoreWithoutRoomRefusesWritesThenRecovers) {
    ServerHarness server;
    Session me = server.login("outage-phone");
    const auto upload = [&](const std::string& lv) {
        return server.call("/ranking/upload/levelscore/v1.0", me,
                           {{"lv", lv}, {"score", "40.000000"}});
    };
    ASSERT_EQ(upload("1001").json["RESULT"]["MSG"].asString(), "stored");
    Reply refused;
    Reply read;
    bool limited = false;
    {
        NoRoomForFiles full;
        limited = full.active();
        refused = upload("1002");
        read = server.call("/ranking/level/friend/v1.0", me, {{"lv", "1001"}, {"page", "0"}});
    }
    ASSERT_TRUE(limited);
    EXPECT_EQ(refused.status(), 0) << refused.text;
    EXPECT_EQ(refused.http, 503);
    EXPECT_NE(refused.json["RESULT"]["MSG"].asString().find("unavailable"), std::string::npos);
    EXPECT_EQ(read.status(), 1) << read.text;
    EXPECT_EQ(read.json["ME"]["RANK"].asInt(), 1);
    EXPECT_EQ(server.rows("scores"), 1);

    Reply again = upload("1002");
    EXPECT_EQ(again.json["RESULT"]["MSG"].asString(), "stored") << again.text;
    EXPECT_EQ(server.rows("scores"), 2);
}

// The store's file removed while the server runs: a connection opened after that fails (calls
// answer status 0) instead of starting an empty store in its place.
TEST(SqliteOutage, ARemovedStoreIsNotCreatedAgain) {
    const std::string url = freshStoreUrl();
    const std::filesystem::path path = url.substr(std::string("sqlite:").size());
    std::string error;
    std::unique_ptr<server::DatabasePool> pool = server::DatabasePool::forUrl(url, 4, error);
    ASSERT_TRUE(pool) << error;
    server::DatabasePool::Lease first = pool->acquire();
    first.db().run("CREATE TABLE kept (id INTEGER)");
    ASSERT_TRUE(std::filesystem::exists(path));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
    EXPECT_THROW(pool->acquire(), server::DatabaseError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace servertest
