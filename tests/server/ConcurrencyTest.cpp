#include "ServerHarness.h"

#include <algorithm>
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

// Friendships and renames made while the players upload: every ranking afterwards shows each
// player's circle with its best times and nicks, whichever came first.
TEST_F(StoreConcurrency, RankingsKeepUpWithFriendshipsMadeDuringUploads) {
    constexpr int kPlayers = 6;
    constexpr int kRounds = 8;
    const std::vector<std::string> levels{"1001", "1002", "1003", "1004"};
    struct Player {
        Session game;
        SocialLogin social;
        std::string nick;
    };
    std::vector<Player> players;
    for (int p = 0; p < kPlayers; ++p) {
        std::string name = "P" + std::to_string(p);
        players.push_back(
            {server->login("ring-" + name, name), server->socialLogin("ring-" + name, name), name});
        ASSERT_EQ(server->bind(players.back().game, players.back().social, {}).status(), 1);
    }
    // A better time each round: round r of player p takes 40 - r + p / 100 seconds.
    auto seconds = [](int p, int round) { return 40.0 - round + p / 100.0; };
    std::atomic<int> failures{0};
    std::vector<std::thread> uploaders;
    for (int p = 0; p < kPlayers; ++p) {
        uploaders.emplace_back([&, p] {
            for (int round = 0; round < kRounds; ++round) {
                for (const std::string& lv : levels) {
                    if (server
                            ->call("/ranking/upload/levelscore/v1.0", players[p].game,
                                   {{"lv", lv}, {"score", std::to_string(seconds(p, round))}})
                            .status() != 1) {
                        ++failures;
                    }
                }
            }
        });
    }
    // Meanwhile: a ring of friendships, then every player renamed.
    for (int p = 0; p < kPlayers; ++p) {
        const Player& next = players[(p + 1) % kPlayers];
        server->social("friends/add", players[p].social, {{"code", next.social.friendCode}});
        server->social("friends/add", next.social, {{"code", players[p].social.friendCode}});
    }
    for (Player& player : players) {
        player.nick += " renamed";
        EXPECT_EQ(server->bind(player.game, player.social, {}, player.nick).status(), 1);
    }
    for (std::thread& uploader : uploaders) {
        uploader.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (int p = 0; p < kPlayers; ++p) {
        std::vector<std::pair<double, std::string>> expected;
        for (int q : {(p + kPlayers - 1) % kPlayers, p, (p + 1) % kPlayers}) {
            expected.emplace_back(seconds(q, kRounds - 1), players[q].nick);
        }
        std::sort(expected.begin(), expected.end());
        for (const std::string& lv : levels) {
            Reply reply = server->call("/ranking/level/friend/v1.0", players[p].game,
                                       {{"lv", lv}, {"page", "0"}});
            std::vector<std::pair<double, std::string>> shown;
            for (const Json::Value& entry : reply.json["RANK100"]) {
                shown.emplace_back(entry["COINSGEMS"].asDouble(),
                                   entry["USER_GAMEINFO"]["NICKNAME"].asString());
            }
            EXPECT_EQ(shown, expected) << "player " << p << " level " << lv << ": " << reply.text;
        }
    }
}

// Two members adding each other's codes at the same moment become friends: neither may only
// leave an invite the other never saw.
TEST_F(StoreConcurrency, MembersAddingEachOtherAtOnceBecomeFriends) {
    constexpr int kPairs = 24;
    for (int pair = 0; pair < kPairs; ++pair) {
        const std::string tag = std::to_string(pair);
        SocialLogin first = server->socialLogin("meet-a" + tag, "A" + tag);
        SocialLogin second = server->socialLogin("meet-b" + tag, "B" + tag);
        std::atomic<int> ready{0};
        auto add = [&](const SocialLogin& who, const SocialLogin& whom) {
            ++ready;
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
            return server->social("friends/add", who, {{"code", whom.friendCode}}).status();
        };
        std::future<int> one =
            std::async(std::launch::async, add, std::cref(first), std::cref(second));
        std::future<int> other =
            std::async(std::launch::async, add, std::cref(second), std::cref(first));
        ASSERT_EQ(one.get(), 1);
        ASSERT_EQ(other.get(), 1);
        for (const SocialLogin* who : {&first, &second}) {
            Reply list = server->social("friends", *who);
            ASSERT_EQ(list.json["FRIENDS"].size(), 1u) << "pair " << pair << ": " << list.text;
            EXPECT_EQ(list.json["INVITES"].size(), 0u) << "pair " << pair;
        }
    }
}

} // namespace
} // namespace servertest
