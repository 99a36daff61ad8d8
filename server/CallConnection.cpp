/*
 * Chooses between the pool and the call's single leased connection.
 */
#include "CallConnection.h"

namespace server {

SqlResult CallConnection::read(std::string_view sql, const std::vector<SqlValue>& params) {
    if (m_lease) {
        return m_lease->db().run(sql, params);
    }
    return m_pool.read(sql, params);
}

// Goes around `leased()`, which could borrow and throw inside a noexcept function; without a lease
// no transaction was begun.
void CallConnection::rollback() noexcept {
    if (m_lease) {
        m_lease->db().rollback();
    }
}

Database& CallConnection::leased() {
    if (!m_lease) {
        m_lease.emplace(m_pool.acquire());
    }
    return m_lease->db();
}

} // namespace server
