#include "ServerHarness.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace servertest {
namespace {

using StoreConcurrency = StoreTest;

// A stop asked for before the server serves, or just as its thread starts (a signal right after
// start), still ends it: on its own the HTTP library ignores a stop before its accept loop runs.
TEST_F(StoreConcurrency, StopSoonAfterStartEndsTheServer) {
    server::ServerConfig config;
    config.host = "127.0.0.1";
    config.port = 0;
    config.threads = 2;
    config.accessLog = "off";
    for (int round = 0; round < 40; ++round) {
        server::HttpServer http(config, server->pool(), [] { return std::int64_t{0}; });
        std::string error;
        ASSERT_TRUE(http.bind(error)) << error;
        if (round % 2 == 0) {
            http.stop();
        }
        std::promise<void> ended;
        std::future<void> done = ended.get_future();
        std::thread serving([&] {
            http.run();
            ended.set_value();
        });
        http.stop();
        const bool stopped = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            http.stop(); // a server that missed the stop is running by now: end it for the join
        }
        serving.join();
        EXPECT_TRUE(stopped) << "round " << round;
    }
}

// Players logging in, uploading and reading rankings at the same time: every call succeeds and
// every upload is kept (writers of one process take turns; commits share their syncs).
TEST_F(StoreConcurrency, ParallelPlayersLoseNothing) {
    constexpr int kPlayers = 8;
    constexpr int kLevels = 12;
    std::atomic<int> failures{0};
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&, p] {
            Session me = server->login("parallel-" + std::to_string(p), "P");
            for (int l = 0; l < kLevels; ++l) {
                std::string lv = std::to_string(1001 + l);
                if (server->call("/ranking/upload/levelscore/v1.0", me,
                                 {{"lv", lv}, {"score", "30.000000"}})
                            .status() != 1 ||
                    server->call("/ranking/level/friend/v1.0", me, {{"lv", lv}, {"page", "0"}})
                            .status() != 1) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& player : players) {
        player.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(server->rows("scores"), kPlayers * kLevels);
    EXPECT_EQ(server->rows("users"), kPlayers);
}

} // namespace
} // namespace servertest
