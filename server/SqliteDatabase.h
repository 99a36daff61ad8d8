#pragma once

#include "Database.h"

#include <memory>
#include <string>

struct sqlite3;

namespace server {

/// A connection to an SQLite file in WAL mode. Commits are synchronous (they survive a crash of
/// the process and of the machine); writers wait for each other up to the busy timeout.
class SqliteDatabase : public Database {
public:
    /// How long a statement waits for another connection's write lock, in ms.
    static constexpr int kBusyTimeoutMs = 10000;

    /// Opens (and creates) the file at `path`; throws `DatabaseError` when it cannot.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
    void begin(bool forWriting) override;
    void commit() override;
    void rollback() noexcept override;
    bool isUsable() override { return m_db != nullptr; }
    bool reconnect() override { return m_db != nullptr; }
    void lockSchema() override;
    void unlockSchema() override;
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
};

} // namespace server
