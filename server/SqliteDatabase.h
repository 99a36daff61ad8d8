#pragma once

#include "Database.h"
#include "WalSyncer.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// A connection to an SQLite file in WAL mode. Commits are durable by default (they survive a
/// crash of the process and of the machine): each writing commit waits for a sync of the log that
/// it shares with the commits of other connections (`WalSyncer`). Readers run side by side; writers
/// of one process queue on a lock of their own (SQLite's busy handler would make them sleep and
/// retry), writers of other processes wait up to the busy timeout.
class SqliteDatabase : public Database {
public:
    /// How long a statement waits for another connection's write lock, in ms.
    static constexpr int kBusyTimeoutMs = 10000;

    /// Opens the file at `path`, creating it when `create` is set; throws `DatabaseError` when
    /// it cannot. With `syncEveryCommit` off, commits survive a crash of the process but the
    /// last ones may be lost when the machine itself fails (SQLite's synchronous=NORMAL).
    explicit SqliteDatabase(const std::string& path, bool syncEveryCommit = true,
                            bool create = true);
    ~SqliteDatabase() override;

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
    void begin(bool forWriting) override;
    void commit() override;
    void rollback() noexcept override;
    bool isUsable() override { return m_db != nullptr; }
    void reconnect() override;
    void lockSchema() override;
    void unlockSchema() override;
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
    /// The write lock shared by this process's connections to the same file.
    std::shared_ptr<std::mutex> m_writeLock;
    /// Held from a writing `begin` to its commit or rollback.
    std::unique_lock<std::mutex> m_transactionLock;
    /// Makes commits durable; null when commits need only survive a crash of the process.
    std::shared_ptr<WalSyncer> m_syncer;
    /// Prepared statements by their text, reused from call to call.
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

} // namespace server
