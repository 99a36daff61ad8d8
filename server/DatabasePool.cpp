#include "DatabasePool.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

namespace server {

DatabasePool::Lease::~Lease() {
    if (m_db) {
        m_pool->giveBack(std::move(m_db));
    }
}

DatabasePool::DatabasePool(Opener opener, std::size_t size, SqlDialect dialect)
    : m_opener(std::move(opener)), m_size(size == 0 ? 1 : size), m_dialect(dialect) {}

std::unique_ptr<DatabasePool> DatabasePool::forUrl(const std::string& url, std::size_t size,
                                                   std::string& error, bool sqliteSyncEveryCommit) {
    const std::string sqlitePrefix = "sqlite:";
    if (url.rfind(sqlitePrefix, 0) == 0) {
        std::string path = url.substr(sqlitePrefix.size());
        if (path.empty()) {
            error = "--db sqlite: needs a file path, as in sqlite:velorak.db";
            return nullptr;
        }
        return std::make_unique<DatabasePool>(
            [path, sqliteSyncEveryCommit] {
                return std::make_unique<SqliteDatabase>(path, sqliteSyncEveryCommit);
            },
            size, SqlDialect::Sqlite);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return std::make_unique<DatabasePool>(
            [url] { return std::make_unique<PostgresDatabase>(url); }, size, SqlDialect::Postgres);
    }
    error = "unknown database address (use sqlite:PATH or postgresql://...)";
    return nullptr;
}

DatabasePool::Lease DatabasePool::acquire() {
    std::unique_ptr<Database> db;
    {
        std::unique_lock lock(m_mutex);
        m_available.wait(lock, [this] { return !m_idle.empty() || m_opened < m_size; });
        if (!m_idle.empty()) {
            db = std::move(m_idle.back());
            m_idle.pop_back();
        } else {
            ++m_opened;
        }
    }
    if (!db) {
        try {
            db = m_opener();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            --m_opened;
            m_available.notify_one();
            throw;
        }
    }
    Lease lease(*this, std::move(db));
    if (!lease.db().isUsable()) {
        lease.db().reconnect();
    }
    return lease;
}

void DatabasePool::giveBack(std::unique_ptr<Database> db) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(db));
    m_available.notify_one();
}

} // namespace server
