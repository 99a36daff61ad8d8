#include "ServerHarness.h"

#include "GameStore.h"

#include <atomic>
#include <thread>
#include <vector>

namespace servertest {
namespace {

// Reads of many threads sharing trips to the store (one trip at a time, so they must share):
// each thread gets its own statement's rows, and a statement that fails fails alone — on
// PostgreSQL it stops the statements after it in its trip, which then run by themselves.
TEST(StoreSharedReads, EachThreadGetsItsOwnRowsAndOnlyAFailingReadFails) {
    if (storeMissing()) {
        GTEST_SKIP() << "PostgreSQL is not installed";
    }
    std::string error;
    std::unique_ptr<server::DatabasePool> pool =
        server::DatabasePool::forUrl(freshStoreUrl(), 4, error, true, 1);
    ASSERT_TRUE(pool) << error;
    // SQLite turns any text into a number without complaint; PostgreSQL refuses this one.
    const bool failsHere = pool->dialect() == server::SqlDialect::Postgres;
    constexpr int kThreads = 16;
    constexpr int kReads = 150;
    std::atomic<int> wrong{0};
    std::atomic<int> failedAsTheyShould{0};
    std::atomic<int> failedWrongly{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kReads; ++i) {
                const std::int64_t value = t * 100000 + i;
                const bool bad = failsHere && t % 4 == 0 && i % 10 == 0;
                try {
                    server::SqlResult rows =
                        bad ? pool->read("SELECT CAST($1 AS BIGINT) + 1", {std::string("x")})
                            : pool->read("SELECT CAST($1 AS BIGINT) + 1, CAST($2 AS TEXT)",
                                         {value, std::string("t")});
                    if (bad || rows.rows.size() != 1 ||
                        server::columnInt(rows.rows[0][0]) != value + 1) {
                        ++wrong;
                    }
                } catch (const server::DatabaseError&) {
                    ++(bad ? failedAsTheyShould : failedWrongly);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failedWrongly.load(), 0);
    EXPECT_EQ(failedAsTheyShould.load(), failsHere ? kThreads / 4 * kReads / 10 : 0);
}

} // namespace
} // namespace servertest
