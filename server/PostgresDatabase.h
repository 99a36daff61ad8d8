#pragma once

#include "Database.h"

#include <string>

struct pg_conn;

namespace server {

/// A connection to PostgreSQL through libpq. Values travel as text parameters of
/// PQexecParams; a connection that breaks is reset on `reconnect()`.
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
};

} // namespace server
