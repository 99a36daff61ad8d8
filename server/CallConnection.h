#pragma once

#include "DatabasePool.h"

#include <optional>

namespace server {

/// The store as one call sees it: a connection of the pool taken on first use and kept to the
/// end of the call, except for reads made before that (`read`), which share trips to the store
/// with other calls' reads and hold no connection while they wait.
class CallConnection : public Database {
public:
    /// Borrows from `pool` when first needed.
    explicit CallConnection(DatabasePool& pool) : m_pool(pool) {}

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
        return leased().run(sql, params);
    }
    /// Shared with other calls' reads while this call holds no connection; on the call's own
    /// connection once it does (so it sees what the call's transaction wrote).
    SqlResult read(std::string_view sql, const std::vector<SqlValue>& params) override;
    void runBatch(std::vector<BatchStatement*>& statements) override {
        leased().runBatch(statements);
    }
    void begin(bool forWriting) override { leased().begin(forWriting); }
    void commit() override { leased().commit(); }
    void rollback() noexcept override;
    bool isUsable() override { return leased().isUsable(); }
    void reconnect() override { leased().reconnect(); }
    void lockSchema() override { leased().lockSchema(); }
    void unlockSchema() override { leased().unlockSchema(); }
    SqlDialect dialect() const override { return m_pool.dialect(); }

private:
    /// The call's own connection, borrowed on first use; throws `DatabaseError` when the store
    /// cannot be reached.
    Database& leased();

    DatabasePool& m_pool;
    std::optional<DatabasePool::Lease> m_lease;
};

} // namespace server
