#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <map>
#include <string>

namespace server {

namespace {

std::shared_ptr<std::mutex> writeLockFor(const std::string& path) {
    static std::mutex tableMutex;
    static std::map<std::string, std::shared_ptr<std::mutex>> locks;
    std::lock_guard lock(tableMutex);
    std::shared_ptr<std::mutex>& entry = locks[path];
    if (!entry) {
        entry = std::make_shared<std::mutex>();
    }
    return entry;
}

// Statements kept prepared per connection; texts past this many (id lists of every length)
// are prepared for one use.
constexpr std::size_t kMaxCachedStatements = 256;

// Puts a statement back however the function using it ends: reset for its next use when it is
// cached, finalised when it is not.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    bool cached = false;
    ~StatementGuard() {
        if (cached) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        } else {
            sqlite3_finalize(statement);
        }
    }
};

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, bool syncEveryCommit, bool create)
    : m_path(path), m_writeLock(writeLockFor(path)) {
    // Allocation statistics take a process-wide lock on every allocation; nothing reads them.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open SQLite database " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    try {
        SqlResult mode = run("PRAGMA journal_mode=WAL");
        if (mode.rows.empty() || !mode.rows[0][0] || *mode.rows[0][0] != "wal") {
            throw DatabaseError("SQLite database " + path + " cannot use WAL mode");
        }
        // Commits never sync by themselves: durable ones wait for a shared sync of the log.
        run("PRAGMA synchronous=NORMAL");
        // No memory-mapped reads: after any commit every connection's next read transaction
        // drops its whole mapping, and each munmap stops every core running a server thread to
        // flush its TLB. Under a load that writes as well as reads that made the server 2.6
        // times slower than reading pages with pread.
        run("PRAGMA mmap_size=0");
        run("PRAGMA foreign_keys=ON");
        if (syncEveryCommit) {
            m_syncer = WalSyncer::forDatabase(path);
        }
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [text, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

SqlResult SqliteDatabase::run(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!m_db) {
        throw DatabaseError("SQLite database " + m_path + " is closed");
    }
    StatementGuard guard;
    std::string text(sql);
    auto cached = m_statements.find(text);
    if (cached != m_statements.end()) {
        guard.statement = cached->second;
        guard.cached = true;
    } else {
        if (sqlite3_prepare_v2(m_db, text.c_str(), static_cast<int>(text.size()), &guard.statement,
                               nullptr) != SQLITE_OK) {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(m_db));
        }
        if (m_statements.size() < kMaxCachedStatements) {
            m_statements.emplace(std::move(text), guard.statement);
            guard.cached = true;
        }
    }
    sqlite3_stmt* statement = guard.statement;
    // Parameters are named $1..$n; bind each by its name so their order in the text is free.
    for (std::size_t i = 0; i < params.size(); ++i) {
        std::string name = "$" + std::to_string(i + 1);
        int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0) {
            continue;
        }
        int rc = SQLITE_OK;
        const SqlValue& value = params[i];
        if (std::holds_alternative<std::int64_t>(value)) {
            rc = sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
        } else if (std::holds_alternative<double>(value)) {
            rc = sqlite3_bind_double(statement, index, std::get<double>(value));
        } else if (std::holds_alternative<std::string>(value)) {
            const std::string& text = std::get<std::string>(value);
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK) {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(m_db));
        }
    }
    // A writing statement outside a transaction takes the write lock for its own commit.
    std::unique_lock<std::mutex> writing;
    if (!m_transactionLock.owns_lock() && !sqlite3_stmt_readonly(statement) &&
        sqlite3_get_autocommit(m_db)) {
        writing = std::unique_lock(*m_writeLock);
    }
    SqlResult result;
    const int columns = sqlite3_column_count(statement);
    while (true) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            SqlRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.emplace_back(std::string(
                        text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
            result.rows.push_back(std::move(row));
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(m_db));
        }
    }
    result.changedRows = sqlite3_changes64(m_db);
    if (writing.owns_lock()) {
        // The next writer may go on while this one waits for its commit to reach the disk.
        writing.unlock();
        if (m_syncer) {
            m_syncer->sync();
        }
    }
    return result;
}

void SqliteDatabase::begin(bool forWriting) {
    if (forWriting) {
        m_transactionLock = std::unique_lock(*m_writeLock);
    }
    try {
        run(forWriting ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        if (m_transactionLock.owns_lock()) {
            m_transactionLock.unlock();
        }
        throw;
    }
}

void SqliteDatabase::commit() {
    try {
        run("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
    if (m_transactionLock.owns_lock()) {
        // The next writer may go on while this one waits for its commit to reach the disk.
        m_transactionLock.unlock();
        if (m_syncer) {
            m_syncer->sync();
        }
    }
}

void SqliteDatabase::rollback() noexcept {
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (m_transactionLock.owns_lock()) {
        m_transactionLock.unlock();
    }
}

void SqliteDatabase::reconnect() {
    if (!m_db) {
        throw DatabaseError("SQLite database " + m_path + " is closed");
    }
}

// The write lock of BEGIN IMMEDIATE already keeps a second process out while it migrates.
void SqliteDatabase::lockSchema() {}

void SqliteDatabase::unlockSchema() {}

} // namespace server
