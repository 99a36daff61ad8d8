#pragma once

#include <string>

namespace server {

/// Reports store failures on standard error without flooding it: while the store is away every
/// request fails, so at most one line a second is written, with the number of failures it
/// stands for.
class StoreFailureLog {
public:
    /// Notes one failure of a request to `path` with the store's message.
    static void report(const std::string& path, const std::string& message);
};

} // namespace server
