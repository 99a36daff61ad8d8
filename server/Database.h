#pragma once

#include "SqlRow.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

/// A value bound to a statement parameter: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

/// Rows of a query and the number of rows a data-changing statement touched.
struct SqlResult {
    std::vector<SqlRow> rows;
    std::int64_t changedRows = 0;
};

/// One statement of a batch (see `Database::runBatch`): its text and values, then its rows or,
/// when it failed, the reason.
struct BatchStatement {
    std::string_view sql;
    const std::vector<SqlValue>* params = nullptr;
    SqlResult result;
    std::optional<std::string> failure;
};

/// The SQL flavour behind a connection; the schema's column types and a few statements differ.
enum class SqlDialect { Sqlite, Postgres };

/// A failed statement, a lost connection or a store that cannot be opened. `what()` is meant for
/// the operator's log, never for a client.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One connection to the store. Statements use the parameters $1, $2, ... and every value a
/// client sent travels as a bound parameter, never inside the statement text. A connection is
/// used by one thread at a time.
class Database {
public:
    virtual ~Database() = default;

    /// Runs one statement; throws `DatabaseError` on any failure.
    virtual SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;

    /// Runs a read-only statement (nothing written) that needs no transaction of its own; a
    /// connection lent per call may let it share a trip to the store with other calls' reads.
    /// Throws `DatabaseError` on any failure.
    virtual SqlResult read(std::string_view sql, const std::vector<SqlValue>& params) {
        return run(sql, params);
    }

    /// Runs read-only statements (no transaction of their own, nothing written), filling in
    /// each one's rows or failure; throws `DatabaseError` only when none could run. A store
    /// across a network sends them in one trip; this one runs them in turn.
    virtual void runBatch(std::vector<BatchStatement*>& statements) {
        for (BatchStatement* statement : statements) {
            try {
                statement->result = run(statement->sql, *statement->params);
            } catch (const DatabaseError& failure) {
                statement->failure = failure.what();
            }
        }
    }

    /// Starts a transaction; `forWriting` takes the write lock up front where the store has one
    /// (so two writers never deadlock on an upgrade).
    virtual void begin(bool forWriting) = 0;
    /// Makes the transaction durable.
    virtual void commit() = 0;
    /// Drops the transaction; never throws (it runs while unwinding).
    virtual void rollback() noexcept = 0;

    /// False once the connection is known to be broken.
    virtual bool isUsable() = 0;
    /// Connects again; throws `DatabaseError` when the store is still out of reach.
    virtual void reconnect() = 0;

    /// Takes the lock that lets only one server process migrate the schema at a time.
    virtual void lockSchema() = 0;
    /// Releases the schema lock.
    virtual void unlockSchema() = 0;

    /// The flavour of SQL this connection speaks.
    virtual SqlDialect dialect() const = 0;
};

/// Starts a transaction and rolls it back unless `commit()` was called.
class Transaction {
public:
    /// Begins on `db`; `forWriting` as in `Database::begin`.
    Transaction(Database& db, bool forWriting) : m_db(db) { m_db.begin(forWriting); }
    ~Transaction() {
        if (!m_done) {
            m_db.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Commits; throws `DatabaseError` when the store refuses.
    void commit() {
        m_done = true;
        m_db.commit();
    }

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace server
