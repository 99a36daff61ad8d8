/*
 * Checks that syncing a database's "-wal" file returns to every calling thread and reports failure
 * by throwing. Plain files and directories in a temporary directory stand in for a real database.
 */
#include "WalSyncer.h"
#include "Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

std::filesystem::path makeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velorak-wal-XXXXXX");
    // mkdtemp overwrites the X's in place, so pattern then holds the name of the created
    // directory.
    EXPECT_TRUE(mkdtemp(pattern.data()));
    return pattern;
}

TEST(WalSyncer, EveryWriterReturnsOnceSynced) {
    std::filesystem::path dir = makeDir();
    std::ofstream(dir / "db-wal") << "frames";
    std::shared_ptr<server::WalSyncer> syncer =
        server::WalSyncer::forDatabase((dir / "db").string());
    // Asking again for the same database gives the same syncer, which is how separate writers come
    // to share one.
    EXPECT_EQ(server::WalSyncer::forDatabase((dir / "db").string()), syncer);
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                syncer->sync();
                ++done;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // 8 threads times 50 syncs; a sync that never returned would hang the joins above.
    EXPECT_EQ(done.load(), 400);
    std::filesystem::remove_all(dir);
}

TEST(WalSyncer, AFailedSyncIsReported) {
    std::filesystem::path dir = makeDir();
    // No log yet: nothing to sync.
    server::WalSyncer missing((dir / "none-wal").string());
    EXPECT_NO_THROW(missing.sync());
    std::filesystem::create_directory(dir / "dir-wal");
    server::WalSyncer broken((dir / "dir-wal").string());
    EXPECT_THROW(broken.sync(), server::DatabaseError);
    std::filesystem::remove_all(dir);
}

} // namespace
