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
    /// Sends the statements in one pipeline: one trip to the store for all of them.
    void runBatch(std::vector<BatchStatement*>& statements) override;
    void begin(bool forWriting) override;
    void commit() override;
    void rollback() noexcept override;
    bool isUsable() override;
    void reconnect() override;
    void lockSchema() override;
    void unlockSchema() override;
    SqlDialect dialect() const override { return SqlDialect::Postgres; }

private:
    /// The name `sql` is prepared under on this connection, preparing it on first use; nullptr
    /// for a text that runs unprepared.
    const char* preparedName(std::string_view sql, int paramCount);

    /// Hashes texts and views of them alike, so a look-up copies nothing.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    pg_conn* m_conn = nullptr;
    /// A batch left the connection in an unknown state: it is made again before its next use.
    bool m_broken = false;
    /// Names of the statements prepared on this connection, by their text.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> m_prepared;
};

} // namespace server
