#pragma once

#include "Database.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

/// A fixed number of connections to one store, shared by the request threads. Connections are
/// opened on first need; a broken one is reconnected when it is next handed out, so the server
/// recovers by itself when a lost store comes back.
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

    /// A pool of at most `size` connections made by `opener`.
    DatabasePool(Opener opener, std::size_t size, SqlDialect dialect);

    /// Parses a store address ("sqlite:PATH", "postgresql://..." or "postgres://...") into an
    /// opener; nullptr with a message in `error` when the address names no known store.
    /// `sqliteSyncEveryCommit` as in `SqliteDatabase`.
    static std::unique_ptr<DatabasePool> forUrl(const std::string& url, std::size_t size,
                                                std::string& error,
                                                bool sqliteSyncEveryCommit = true);

    /// A usable connection, waiting while all are lent out; throws `DatabaseError` when the
    /// store cannot be reached.
    Lease acquire();

    /// The flavour of SQL of the pool's store.
    SqlDialect dialect() const { return m_dialect; }

private:
    void giveBack(std::unique_ptr<Database> db);

    Opener m_opener;
    std::size_t m_size;
    SqlDialect m_dialect;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<Database>> m_idle;
    std::size_t m_opened = 0;
};

} // namespace server
