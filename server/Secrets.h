#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

/// Random secrets (session ids, access tokens, friend codes) and the one-way form they are kept
/// in: the store holds only SHA-256 digests, so a copy of the database opens no session.
class Secrets {
public:
    /// `bytes` bytes from the kernel's cryptographic source as lower-case hex; nullopt only
    /// when the kernel refuses (never on a working system).
    [[nodiscard]] static std::optional<std::string> randomHex(std::size_t bytes);

    /// `length` characters drawn uniformly from `alphabet` with the same source.
    [[nodiscard]] static std::optional<std::string> randomCode(std::size_t length,
                                                               std::string_view alphabet);

    /// Lower-case hex SHA-256 digest of `text`.
    static std::string digest(std::string_view text);

    /// Compares two texts in time that depends only on their lengths.
    static bool sameText(std::string_view a, std::string_view b);
};

} // namespace server
