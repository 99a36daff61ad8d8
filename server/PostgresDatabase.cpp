#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <memory>

namespace server {

namespace {

// Statements kept prepared per connection; texts past this many (id lists of every length) run
// unprepared.
constexpr std::size_t kMaxPreparedStatements = 256;

// Key of the advisory lock that serialises schema migrations across server processes.
constexpr const char* kSchemaLockKey = "7401533";

struct ResultGuard {
    PGresult* result = nullptr;
    ~ResultGuard() { PQclear(result); }
};

std::string lastError(PGconn* conn) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return "PostgreSQL: " + message;
}

// Only data statements can be prepared (not BEGIN, DDL or the like).
bool isPreparable(const std::string& sql) {
    std::size_t start = sql.find_first_not_of(" \n\t");
    if (start == std::string::npos) {
        return false;
    }
    for (const char* word : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"}) {
        if (sql.compare(start, std::char_traits<char>::length(word), word) == 0) {
            return true;
        }
    }
    return false;
}

// A notice (such as "relation already exists, skipping") is not worth a log line per start.
void quietNotices(void*, const char*) {}

} // namespace

PostgresDatabase::PostgresDatabase(const std::string& url) {
    m_conn = PQconnectdb(url.c_str());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        std::string message = lastError(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DatabaseError(message);
    }
    PQsetNoticeProcessor(m_conn, quietNotices, nullptr);
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(m_conn);
}

SqlResult PostgresDatabase::run(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!m_conn) {
        throw DatabaseError("PostgreSQL: not connected");
    }
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const SqlValue& value = params[i];
        if (std::holds_alternative<std::int64_t>(value)) {
            texts[i] = std::to_string(std::get<std::int64_t>(value));
        } else if (std::holds_alternative<double>(value)) {
            char buffer[64];
            auto [end, code] =
                std::to_chars(buffer, buffer + sizeof(buffer), std::get<double>(value));
            texts[i] = code == std::errc() ? std::string(buffer, end) : "0";
        } else if (std::holds_alternative<std::string>(value)) {
            texts[i] = std::get<std::string>(value);
        } else {
            continue;
        }
        values[i] = texts[i].c_str();
    }
    std::string statement(sql);
    ResultGuard guard;
    auto prepared = m_prepared.find(statement);
    if (prepared == m_prepared.end() && m_prepared.size() < kMaxPreparedStatements &&
        isPreparable(statement)) {
        std::string name = "s" + std::to_string(m_prepared.size());
        ResultGuard made{PQprepare(m_conn, name.c_str(), statement.c_str(),
                                   static_cast<int>(params.size()), nullptr)};
        if (!made.result || PQresultStatus(made.result) != PGRES_COMMAND_OK) {
            std::string message =
                made.result && PQresultErrorMessage(made.result)[0]
                    ? std::string("PostgreSQL: ") + PQresultErrorMessage(made.result)
                    : lastError(m_conn);
            while (!message.empty() && message.back() == '\n') {
                message.pop_back();
            }
            throw DatabaseError(message);
        }
        prepared = m_prepared.emplace(statement, name).first;
    }
    if (prepared != m_prepared.end()) {
        guard.result =
            PQexecPrepared(m_conn, prepared->second.c_str(), static_cast<int>(params.size()),
                           values.data(), nullptr, nullptr, 0);
    } else {
        guard.result = PQexecParams(m_conn, statement.c_str(), static_cast<int>(params.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    }
    ExecStatusType status = guard.result ? PQresultStatus(guard.result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = guard.result && PQresultErrorMessage(guard.result)[0]
                                  ? std::string("PostgreSQL: ") + PQresultErrorMessage(guard.result)
                                  : lastError(m_conn);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw DatabaseError(message);
    }
    SqlResult result;
    const int rows = PQntuples(guard.result);
    const int columns = PQnfields(guard.result);
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(guard.result, r, c)) {
                row.emplace_back(std::nullopt);
            } else {
                row.emplace_back(
                    std::string(PQgetvalue(guard.result, r, c),
                                static_cast<std::size_t>(PQgetlength(guard.result, r, c))));
            }
        }
        result.rows.push_back(std::move(row));
    }
    const char* changed = PQcmdTuples(guard.result);
    if (changed && *changed) {
        std::from_chars(changed, changed + std::char_traits<char>::length(changed),
                        result.changedRows);
    }
    return result;
}

void PostgresDatabase::begin(bool) {
    run("BEGIN");
}

void PostgresDatabase::commit() {
    run("COMMIT");
}

void PostgresDatabase::rollback() noexcept {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK &&
        PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
}

bool PostgresDatabase::isUsable() {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void PostgresDatabase::reconnect() {
    if (!m_conn) {
        throw DatabaseError("PostgreSQL: not connected");
    }
    // A new session knows none of the old one's prepared statements.
    m_prepared.clear();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        throw DatabaseError(lastError(m_conn));
    }
}

void PostgresDatabase::lockSchema() {
    run(std::string("SELECT pg_advisory_lock(") + kSchemaLockKey + ")");
}

void PostgresDatabase::unlockSchema() {
    try {
        run(std::string("SELECT pg_advisory_unlock(") + kSchemaLockKey + ")");
    } catch (const DatabaseError&) {
        // A lost connection drops its advisory locks by itself.
    }
}

} // namespace server
