#include "ServerHarness.h"

#include <atomic>
#include <thread>

namespace servertest {
namespace {

using StoreConcurrency = StoreTest;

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
