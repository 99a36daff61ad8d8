#pragma once

#include "Database.h"

#include <string>
#include <unordered_map>

struct pg_conn;

namespace server {

/// A connection to PostgreSQL through libpq. Statements are prepared once per connection and
/// values travel as their text parameters; a connection that breaks is reset on `reconnect()`.
class PostgresDatabase : public Database {
public:
    /// Connects to `url` (a libpq connection URI); throws `DatabaseError` when it cannot.
    explicit PostgresDatabase(const std::string& url);
    ~PostgresDatabase() override;

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
    void begin(bool forWriting) override;
    void commit() override;
    void rollback() noexcept override;
    bool isUsable() override;
    void reconnect() override;
    void lockSchema() override;
    void unlockSchema() override;
    SqlDialect dialect() const override { return SqlDialect::Postgres; }

private:
    pg_conn* m_conn = nullptr;
    /// Names of the statements prepared on this connection, by their text.
    std::unordered_map<std::string, std::string> m_prepared;
};

} // namespace server
