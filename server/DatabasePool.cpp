#include "DatabasePool.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

#include <atomic>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

DatabasePool::~DatabasePool() {
    {
        std::lock_guard lock(m_readMutex);
        m_closing = true;
    }
    m_leaderWanted.notify_all();
    for (std::thread& leader : m_leaders) {
        leader.join();
    }
}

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

// The bits of a waiting read's signal.
constexpr std::uint32_t kReadDone = 1;
constexpr std::uint32_t kReadLead = 2;
constexpr std::uint32_t kReadAsleep = 4;

// Sleeps while `word` still holds `value` (or until woken by chance: callers look again).
void sleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
            nullptr, 0);
#else
    word.wait(value);
#endif
}

// Wakes the thread sleeping on `word`. On Linux it passes only the address to the kernel and
// reads nothing there: the word may already have gone with a thread that saw its signal and
// ended (the kernel then wakes no one, or at worst someone who looks again and sleeps on).
void wake(std::atomic<std::uint32_t>& word) {
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
            nullptr, 0);
#else
    word.notify_one();
#endif
}

} // namespace

bool DatabasePool::tell(WaitingRead& read, std::uint32_t what) {
    return (read.signal.fetch_or(what, std::memory_order_acq_rel) & kReadAsleep) != 0;
}

std::uint32_t DatabasePool::awaitSignal(WaitingRead& read) {
    std::uint32_t seen = read.signal.load(std::memory_order_acquire);
    while ((seen & (kReadDone | kReadLead)) == 0) {
        // Say it sleeps before sleeping: a teller that comes between the two sees the bit, and
        // the sleep then ends at once because the word has changed.
        if ((seen & kReadAsleep) != 0 || read.signal.compare_exchange_weak(
                                             seen, seen | kReadAsleep, std::memory_order_acq_rel)) {
            sleepWhile(read.signal, seen | kReadAsleep);
            seen = read.signal.load(std::memory_order_acquire);
        }
    }
    return seen;
}

SqlResult DatabasePool::read(std::string_view sql, const std::vector<SqlValue>& params) {
    if (m_maxReadTrips == 0) {
        Lease lease = acquire();
        return lease.db().run(sql, params);
    }
    static thread_local WaitingRead own;
    // Only a lead asked for during an earlier read can still arrive; it finds the queue as it is
    // and does no harm.
    own.signal.store(0, std::memory_order_relaxed);
    own.statement.sql = sql;
    own.statement.params = &params;
    own.statement.result = {};
    own.statement.failure.reset();
    {
        std::lock_guard lock(m_readMutex);
        m_reads.push_back(&own);
    }
    // A thread leads a trip when there is room for one; otherwise, and after it, it waits for
    // its own read to come back, or to be asked to lead the next trip.
    leadReadTrip();
    for (;;) {
        std::uint32_t told = awaitSignal(own);
        if ((told & kReadDone) != 0) {
            break;
        }
        own.signal.fetch_and(~(kReadLead | kReadAsleep), std::memory_order_acq_rel);
        leadReadTrip();
    }
    if (own.statement.failure) {
        throw DatabaseError(*own.statement.failure);
    }
    return std::move(own.statement.result);
}

std::atomic<std::uint32_t>* DatabasePool::askNextLeader() {
    if (m_reads.empty() || m_readTrips >= m_maxReadTrips) {
        return nullptr;
    }
    // Told under the queue's lock: the read cannot have left (and its thread ended) before.
    WaitingRead& front = *m_reads.front();
    if (front.done) {
        // Nobody waits for it: one of the pool's leaders sends it.
        if (m_idleLeaders > 0 && m_leaderCalls == 0) {
            --m_idleLeaders;
            ++m_leaderCalls;
            m_leaderWanted.notify_one();
        }
        return nullptr;
    }
    return tell(front, kReadLead) ? &front.signal : nullptr;
}

void DatabasePool::leadReadTrip() {
    std::vector<WaitingRead*> trip;
    std::atomic<std::uint32_t>* leader = nullptr;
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
        leader = askNextLeader();
    }
    if (leader) {
        wake(*leader);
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
        leader = askNextLeader();
    }
    if (leader) {
        wake(*leader);
    }
    std::size_t later = 0;
    for (WaitingRead* read : trip) {
        if (failure && !read->statement.failure) {
            read->statement.failure = failure;
        }
        if (read->done) {
            trip[later++] = read;
            continue;
        }
        // Once told, the thread may return and end, taking its wait with it: only the wake-up's
        // address may be used after it.
        std::atomic<std::uint32_t>& word = read->signal;
        if (tell(*read, kReadDone)) {
            wake(word);
        }
    }
    // The waiting threads go on first; then the reads nobody waits for are finished here.
    for (std::size_t i = 0; i < later; ++i) {
        std::unique_ptr<WaitingRead> read(trip[i]);
        const std::optional<std::string>& failed = read->statement.failure;
        read->done(read->statement.result, failed ? &*failed : nullptr);
    }
}

void DatabasePool::readLater(std::string_view sql, std::vector<SqlValue> params, ReadDone done) {
    if (m_maxReadTrips == 0) {
        SqlResult rows;
        std::optional<std::string> failure;
        try {
            Lease lease = acquire();
            rows = lease.db().run(sql, params);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        done(rows, failure ? &*failure : nullptr);
        return;
    }
    std::call_once(m_leadersStarted, [this] {
        for (std::size_t i = 0; i < m_maxReadTrips * kLeadersPerTrip; ++i) {
            m_leaders.emplace_back([this] { leadLaterReads(); });
        }
    });
    auto read = std::make_unique<WaitingRead>();
    read->params = std::move(params);
    read->statement.sql = sql;
    read->statement.params = &read->params;
    read->done = std::move(done);
    bool call = false;
    {
        std::lock_guard lock(m_readMutex);
        m_reads.push_back(read.release());
        // With trips under way the read goes with the next one a trip's end starts: a leader is
        // called only when none is.
        if (m_readTrips == 0 && m_leaderCalls == 0 && m_idleLeaders > 0) {
            --m_idleLeaders;
            ++m_leaderCalls;
            call = true;
        }
    }
    if (call) {
        m_leaderWanted.notify_one();
    }
}

void DatabasePool::leadLaterReads() {
    std::unique_lock lock(m_readMutex);
    while (!m_closing) {
        if (!m_reads.empty() && m_readTrips < m_maxReadTrips) {
            lock.unlock();
            leadReadTrip();
            lock.lock();
            continue;
        }
        ++m_idleLeaders;
        m_leaderWanted.wait(lock, [this] { return m_closing || m_leaderCalls > 0; });
        if (m_leaderCalls > 0) {
            --m_leaderCalls;
        } else {
            --m_idleLeaders;
        }
    }
}

} // namespace server
