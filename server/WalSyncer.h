#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace server {

/// Group commit for an SQLite file in WAL mode: commits are written without a sync of their own,
/// and each writer then waits here until a sync of the write-ahead log that began after its
/// commit has finished. Writers that commit while one sync runs share the next one, so a burst of
/// uploads costs a few syncs instead of one each, and every answered commit is on disk.
class WalSyncer {
public:
    /// The syncer of the database file `path` (one per file in the process).
    static std::shared_ptr<WalSyncer> forDatabase(const std::string& path);

    explicit WalSyncer(std::string walPath) : m_walPath(std::move(walPath)) {}
    ~WalSyncer();
    WalSyncer(const WalSyncer&) = delete;
    WalSyncer& operator=(const WalSyncer&) = delete;

    /// Returns once everything written to the log before the call is on disk; throws
    /// `DatabaseError` when the sync fails.
    void sync();

private:
    /// Syncs the log file once (lock not held); false on failure.
    bool syncFile();

    std::string m_walPath;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::uint64_t m_requested = 0;
    std::uint64_t m_completed = 0;
    std::uint64_t m_failedUpTo = 0;
    bool m_syncing = false;
    int m_fd = -1;
};

} // namespace server
