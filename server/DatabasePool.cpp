#include "DatabasePool.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

#include <atomic>

namespace server {

DatabasePool::Lease::~Lease() {
    if (m_db) {
        m_pool->giveBack(std::move(m_db));
    }
}

DatabasePool::DatabasePool(Opener opener, std::size_t size, SqlDialect dialect,
                           std::size_t readTrips)
    : m_opener(std::move(opener)), m_size(size == 0 ? 1 : size), m_dialect(dialect),
      m_maxReadTrips(readTrips) {}

std::unique_ptr<DatabasePool> DatabasePool::forUrl(const std::string& url, std::size_t size,
                                                   std::string& error, bool sqliteSyncEveryCommit,
                                                   std::size_t readTrips) {
    const std::string sqlitePrefix = "sqlite:";
    if (url.rfind(sqlitePrefix, 0) == 0) {
        std::string path = url.substr(sqlitePrefix.size());
        if (path.empty()) {
            error = "--db sqlite: needs a file path, as in sqlite:velorak.db";
            return nullptr;
        }
        // Only the first connection may create the file: were it removed while the server runs,
        // a later connection must fail (answers with status 0) rather than start an empty store
        // in its place.
        auto opened = std::make_shared<std::atomic<bool>>(false);
        return std::make_unique<DatabasePool>(
            [path, sqliteSyncEveryCommit, opened] {
                auto db =
                    std::make_unique<SqliteDatabase>(path, sqliteSyncEveryCommit, !opened->load());
                opened->store(true);
                return db;
            },
            size, SqlDialect::Sqlite);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return std::make_unique<DatabasePool>(
            [url] { return std::make_unique<PostgresDatabase>(url); }, size, SqlDialect::Postgres,
            readTrips);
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

namespace {

// Sets a waiting thread's flag and wakes it. Under its lock: once the thread sees the flag it
// may return and end, taking its wait with it, so nothing may touch the wait after that.
void tell(std::mutex& mutex, std::condition_variable& wake, bool& flag) {
    std::lock_guard lock(mutex);
    flag = true;
    wake.notify_one();
}

} // namespace

SqlResult DatabasePool::read(std::string_view sql, const std::vector<SqlValue>& params) {
    if (m_maxReadTrips == 0) {
        Lease lease = acquire();
        return lease.db().run(sql, params);
    }
    static thread_local WaitingRead own;
    {
        std::lock_guard lock(own.mutex);
        own.done = false;
        own.lead = false;
        own.statement.sql = sql;
        own.statement.params = &params;
        own.statement.result = {};
        own.statement.failure.reset();
    }
    {
        std::lock_guard lock(m_readMutex);
        m_reads.push_back(&own);
    }
    // A thread leads a trip when there is room for one; otherwise, and after it, it waits for
    // its own read to come back, or to be asked to lead the next trip.
    leadReadTrip();
    for (;;) {
        {
            std::unique_lock lock(own.mutex);
            own.wake.wait(lock, [] { return own.done || own.lead; });
            if (own.done) {
                break;
            }
            own.lead = false;
        }
        leadReadTrip();
    }
    if (own.statement.failure) {
        throw DatabaseError(*own.statement.failure);
    }
    return std::move(own.statement.result);
}

DatabasePool::WaitingRead* DatabasePool::nextLeader() {
    return !m_reads.empty() && m_readTrips < m_maxReadTrips ? m_reads.front() : nullptr;
}

void DatabasePool::leadReadTrip() {
    std::vector<WaitingRead*> trip;
    WaitingRead* leader = nullptr;
    {
        std::lock_guard lock(m_readMutex);
        if (m_reads.empty() || m_readTrips >= m_maxReadTrips) {
            return;
        }
        while (!m_reads.empty() && trip.size() < kMaxReadsPerTrip) {
            trip.push_back(m_reads.front());
            m_reads.pop_front();
        }
        ++m_readTrips;
        // Reads left behind start a trip of their own while there is room for one.
        leader = nextLeader();
    }
    if (leader) {
        tell(leader->mutex, leader->wake, leader->lead);
    }
    std::vector<BatchStatement*> statements;
    statements.reserve(trip.size());
    for (WaitingRead* read : trip) {
        statements.push_back(&read->statement);
    }
    std::optional<std::string> failure;
    try {
        Lease lease = acquire();
        lease.db().runBatch(statements);
    } catch (const std::exception& error) {
        // Every waiting thread must hear of it, or it would wait for ever.
        failure = error.what();
    }
    {
        std::lock_guard lock(m_readMutex);
        --m_readTrips;
        leader = nextLeader();
    }
    if (leader) {
        tell(leader->mutex, leader->wake, leader->lead);
    }
    for (WaitingRead* read : trip) {
        if (failure && !read->statement.failure) {
            read->statement.failure = failure;
        }
        tell(read->mutex, read->wake, read->done);
    }
}

} // namespace server
