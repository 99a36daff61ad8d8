#pragma once

#include "Database.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

/// A fixed number of connections to one store, shared by the request threads. Connections are
/// opened on first need; a broken one is reconnected when it is next handed out, so the server
/// recovers by itself when a lost store comes back. Reads that need no connection of their own
/// (`read`) may travel together: the threads waiting for them take turns sending every read
/// queued so far in one trip, with at most a set number of trips under way at once.
class DatabasePool {
public:
    /// Opens connections to the store.
    using Opener = std::function<std::unique_ptr<Database>()>;

    /// A connection lent to one thread; it goes back to the pool when the lease ends.
    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<Database> db)
            : m_pool(&pool), m_db(std::move(db)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        /// The connection.
        Database& db() { return *m_db; }

    private:
        DatabasePool* m_pool;
        std::unique_ptr<Database> m_db;
    };

    /// A pool of at most `size` connections made by `opener`; at most `readTrips` trips of
    /// shared reads are under way at once (0: every read takes a connection of its own).
    DatabasePool(Opener opener, std::size_t size, SqlDialect dialect, std::size_t readTrips = 0);
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    /// Parses a store address ("sqlite:PATH", "postgresql://..." or "postgres://...") into an
    /// opener; nullptr with a message in `error` when the address names no known store.
    /// `sqliteSyncEveryCommit` as in `SqliteDatabase`.
    /// A PostgreSQL pool shares reads in at most `readTrips` trips at once; SQLite runs in the
    /// server's process, so its reads never wait for one another.
    static std::unique_ptr<DatabasePool> forUrl(const std::string& url, std::size_t size,
                                                std::string& error,
                                                bool sqliteSyncEveryCommit = true,
                                                std::size_t readTrips = kDefaultReadTrips);

    /// Trips of shared reads under way at once unless configured.
    static constexpr std::size_t kDefaultReadTrips = 8;
    /// Most reads one trip carries.
    static constexpr std::size_t kMaxReadsPerTrip = 32;

    /// A usable connection, waiting while all are lent out; throws `DatabaseError` when the
    /// store cannot be reached.
    Lease acquire();

    /// Runs a read-only statement that needs no transaction, sharing a trip to the store with
    /// the reads other threads wait for; throws `DatabaseError` when it fails.
    SqlResult read(std::string_view sql, const std::vector<SqlValue>& params);

    /// What a read nobody waits for does with its rows, or with the reason it failed
    /// (`failure` not null); called on the thread that got the trip's answers.
    using ReadDone = std::function<void(SqlResult& rows, const std::string* failure)>;

    /// Runs a read as `read` does without a thread waiting for it: its trip is sent by a
    /// thread of the pool, and `done` gets its rows. Where reads do not share trips it runs on
    /// the calling thread before this returns.
    void readLater(std::string_view sql, std::vector<SqlValue> params, ReadDone done);

    /// True when reads share trips (so `readLater` does not wait for the store).
    bool sharesReads() const { return m_maxReadTrips > 0; }

    /// The flavour of SQL of the pool's store.
    SqlDialect dialect() const { return m_dialect; }

private:
    /// A thread's read waiting for its trip. Each thread has one and reuses it for every read,
    /// so a late wake-up from an earlier trip never reaches a read that has gone.
    struct WaitingRead {
        BatchStatement statement;
        /// What the thread is told (`kReadDone`, `kReadLead`) and whether it sleeps
        /// (`kReadAsleep`): a teller wakes it only when it really sleeps.
        std::atomic<std::uint32_t> signal{0};
        /// Of a read nobody waits for: its values, and what to do with its rows.
        std::vector<SqlValue> params;
        ReadDone done;
    };

    void giveBack(std::unique_ptr<Database> db);
    /// Sends the reads at the front of the queue in one trip when there is room for one, and
    /// tells their threads.
    void leadReadTrip();
    /// Tells a waiting read `what` (`kReadDone` or `kReadLead`); true when its thread sleeps
    /// and must be woken.
    static bool tell(WaitingRead& read, std::uint32_t what);
    /// Waits until the read is told something; returns what it was told.
    static std::uint32_t awaitSignal(WaitingRead& read);
    /// Asks the thread of the first queued read to lead a trip when there is room for one;
    /// called with `m_readMutex` held, returns the word to wake once it is released (nullptr:
    /// none).
    std::atomic<std::uint32_t>* askNextLeader();
    /// The loop of a thread that sends trips for reads nobody waits for.
    void leadLaterReads();

    /// Threads that send trips of reads nobody waits for (started on the first such read).
    static constexpr std::size_t kLeadersPerTrip = 2;

    Opener m_opener;
    std::size_t m_size;
    SqlDialect m_dialect;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<Database>> m_idle;
    std::size_t m_opened = 0;

    std::size_t m_maxReadTrips;
    std::mutex m_readMutex;
    std::deque<WaitingRead*> m_reads;
    std::size_t m_readTrips = 0;
    /// Leader threads waiting for reads, and those asked to come.
    std::size_t m_idleLeaders = 0;
    std::size_t m_leaderCalls = 0;
    bool m_closing = false;
    std::condition_variable m_leaderWanted;
    std::once_flag m_leadersStarted;
    std::vector<std::thread> m_leaders;
};

} // namespace server
