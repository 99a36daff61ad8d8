#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <array>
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
bool isPreparable(std::string_view sql) {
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

namespace {

// The values of one statement as libpq takes them: pointers to texts, numbers written into
// buffers of their own (texts are used where they are, without a copy).
class ParamTexts {
public:
    explicit ParamTexts(const std::vector<SqlValue>& params) : m_count(params.size()) {
        // The usual statement's few values fit in the object itself.
        if (m_count > kInlineValues) {
            m_moreNumbers.resize(m_count);
            m_moreValues.resize(m_count);
        }
        NumberText* const numbers = m_count > kInlineValues ? m_moreNumbers.data() : m_numbers;
        const char** const values = m_count > kInlineValues ? m_moreValues.data() : m_values;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            NumberText& number = numbers[i];
            values[i] = nullptr;
            if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                *std::to_chars(number.data(), number.data() + number.size() - 1, *integer).ptr =
                    '\0';
                values[i] = number.data();
            } else if (const auto* real = std::get_if<double>(&value)) {
                auto [end, code] =
                    std::to_chars(number.data(), number.data() + number.size() - 1, *real);
                if (code != std::errc()) {
                    end = number.data();
                    *end++ = '0';
                }
                *end = '\0';
                values[i] = number.data();
            } else if (const auto* text = std::get_if<std::string>(&value)) {
                values[i] = text->c_str();
            }
        }
    }
    ParamTexts(const ParamTexts&) = delete;
    ParamTexts& operator=(const ParamTexts&) = delete;

    int count() const { return static_cast<int>(m_count); }
    const char* const* values() const {
        return m_count > kInlineValues ? m_moreValues.data() : m_values;
    }

private:
    // Values kept in the object itself; statements with more (id lists) take them apart.
    static constexpr std::size_t kInlineValues = 8;
    // Room for any 64-bit integer or shortest double text and its terminator.
    using NumberText = std::array<char, 32>;
    std::size_t m_count;
    NumberText m_numbers[kInlineValues];
    const char* m_values[kInlineValues]{};
    std::vector<NumberText> m_moreNumbers;
    std::vector<const char*> m_moreValues;
};

std::string failureOf(PGconn* conn, const PGresult* result) {
    std::string message = result && PQresultErrorMessage(result)[0]
                              ? std::string("PostgreSQL: ") + PQresultErrorMessage(result)
                              : lastError(conn);
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return message;
}

bool succeeded(const PGresult* result) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

SqlResult rowsOf(const PGresult* result) {
    SqlResult rows;
    const int count = PQntuples(result);
    const int columns = PQnfields(result);
    rows.rows.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        SqlRow& row = rows.rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.emplace_back(std::nullopt);
            } else {
                // Made in place in the row, not built aside and moved in.
                row.emplace_back().emplace(PQgetvalue(result, r, c),
                                           static_cast<std::size_t>(PQgetlength(result, r, c)));
            }
        }
    }
    const char* changed = PQcmdTuples(const_cast<PGresult*>(result));
    if (changed && *changed) {
        std::from_chars(changed, changed + std::char_traits<char>::length(changed),
                        rows.changedRows);
    }
    return rows;
}

} // namespace

const char* PostgresDatabase::preparedName(std::string_view sql, int paramCount) {
    auto prepared = m_prepared.find(sql);
    if (prepared != m_prepared.end()) {
        return prepared->second.c_str();
    }
    if (m_prepared.size() >= kMaxPreparedStatements || !isPreparable(sql)) {
        return nullptr;
    }
    std::string name = "s" + std::to_string(m_prepared.size());
    std::string statement(sql);
    ResultGuard made{PQprepare(m_conn, name.c_str(), statement.c_str(), paramCount, nullptr)};
    if (!made.result || PQresultStatus(made.result) != PGRES_COMMAND_OK) {
        throw DatabaseError(failureOf(m_conn, made.result));
    }
    return m_prepared.emplace(std::move(statement), std::move(name)).first->second.c_str();
}

SqlResult PostgresDatabase::run(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!m_conn) {
        throw DatabaseError("PostgreSQL: not connected");
    }
    ParamTexts texts(params);
    ResultGuard guard;
    if (const char* name = preparedName(sql, texts.count())) {
        guard.result =
            PQexecPrepared(m_conn, name, texts.count(), texts.values(), nullptr, nullptr, 0);
    } else {
        guard.result = PQexecParams(m_conn, std::string(sql).c_str(), texts.count(), nullptr,
                                    texts.values(), nullptr, nullptr, 0);
    }
    if (!succeeded(guard.result)) {
        throw DatabaseError(failureOf(m_conn, guard.result));
    }
    return rowsOf(guard.result);
}

void PostgresDatabase::runBatch(std::vector<BatchStatement*>& statements) {
    if (statements.size() == 1) {
        Database::runBatch(statements);
        return;
    }
    if (!m_conn) {
        throw DatabaseError("PostgreSQL: not connected");
    }
    // Prepared first: preparing is a trip of its own, and once per connection and text.
    std::vector<const char*> names;
    names.reserve(statements.size());
    for (BatchStatement* statement : statements) {
        names.push_back(preparedName(statement->sql, static_cast<int>(statement->params->size())));
    }
    // One pipeline: every statement goes out in one write, their results come back in as few
    // reads, and the store wakes once for all of them. One sync ends it, so the statements
    // share one implicit transaction: each still reads what was committed when it starts, and
    // a statement that fails stops those after it, which are then run one by one. Non-blocking,
    // so a pipeline larger than the socket's buffers cannot leave both sides waiting to write.
    if (PQsetnonblocking(m_conn, 1) != 0 || PQenterPipelineMode(m_conn) != 1) {
        PQsetnonblocking(m_conn, 0);
        throw DatabaseError(lastError(m_conn));
    }
    bool sent = true;
    for (std::size_t i = 0; i < statements.size() && sent; ++i) {
        const BatchStatement& statement = *statements[i];
        ParamTexts texts(*statement.params);
        sent = names[i]
                   ? PQsendQueryPrepared(m_conn, names[i], texts.count(), texts.values(), nullptr,
                                         nullptr, 0) == 1
                   : PQsendQueryParams(m_conn, std::string(statement.sql).c_str(), texts.count(),
                                       nullptr, texts.values(), nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(m_conn) == 1;
    // What came back for each statement: nothing yet, its rows or failure, or "not run".
    enum class Outcome { Unread, Answered, Aborted };
    std::vector<Outcome> outcomes(statements.size(), Outcome::Unread);
    std::optional<std::string> lost;
    if (!sent) {
        lost = lastError(m_conn);
    }
    for (std::size_t i = 0; i < statements.size() && !lost; ++i) {
        BatchStatement& statement = *statements[i];
        ResultGuard guard{PQgetResult(m_conn)};
        if (!guard.result) {
            lost = lastError(m_conn);
            break;
        }
        if (PQresultStatus(guard.result) == PGRES_PIPELINE_ABORTED) {
            outcomes[i] = Outcome::Aborted;
        } else {
            outcomes[i] = Outcome::Answered;
            if (succeeded(guard.result)) {
                statement.result = rowsOf(guard.result);
            } else {
                statement.failure = failureOf(m_conn, guard.result);
            }
        }
        // Each statement's results end with a null result.
        ResultGuard end{PQgetResult(m_conn)};
    }
    if (!lost) {
        ResultGuard sync{PQgetResult(m_conn)};
        if (!sync.result || PQresultStatus(sync.result) != PGRES_PIPELINE_SYNC) {
            lost = lastError(m_conn);
        }
    }
    if (lost || PQexitPipelineMode(m_conn) != 1) {
        // The connection is in an unknown state: it is made again before it is next lent.
        m_broken = true;
        if (!lost) {
            lost = lastError(m_conn);
        }
    }
    PQsetnonblocking(m_conn, 0);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        BatchStatement& statement = *statements[i];
        if (outcomes[i] == Outcome::Answered) {
            continue;
        }
        if (m_broken) {
            statement.failure = lost;
            continue;
        }
        // Stopped by an earlier statement's failure: it runs on its own.
        try {
            statement.result = run(statement.sql, *statement.params);
        } catch (const DatabaseError& failure) {
            statement.failure = failure.what();
        }
    }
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
    return m_conn && !m_broken && PQstatus(m_conn) == CONNECTION_OK;
}

void PostgresDatabase::reconnect() {
    if (!m_conn) {
        throw DatabaseError("PostgreSQL: not connected");
    }
    // A new session knows none of the old one's prepared statements.
    m_prepared.clear();
    m_broken = false;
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
