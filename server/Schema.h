#pragma once

#include "Database.h"

namespace server {

/// The store's tables, as numbered migrations. Each server start applies the ones the store
/// has not seen yet, in order, each in its own transaction; a store written by a newer server
/// (a version this one does not know) is refused rather than guessed at.
class Schema {
public:
    /// The newest schema version this server knows.
    static int latestVersion();

    /// Brings the store up to `latestVersion()`; returns the version it was at before. Throws
    /// `DatabaseError` on failure or on a store from a newer server.
    static int migrate(Database& db);
};

} // namespace server
