#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace SHSupports {

/// MD5 (RFC 1321) of byte sequences: the names of cache files and the digests of the protected
/// settings store. Not a security measure on its own; it only has to match across builds.
class SHMd5 {
public:
    /// Length of a digest in bytes.
    static constexpr std::size_t kDigestLength = 16;
    using Digest = std::array<std::uint8_t, kDigestLength>;

    /// The MD5 of the text's bytes as 32 lower-case hexadecimal digits ("%02x" per byte). The
    /// empty text gives the digest of zero bytes, never an empty string.
    static std::string digestOfString(std::string_view text);
    /// A digest as 32 lower-case hexadecimal digits.
    static std::string toHex(const Digest& digest);

    /// A digest in progress; starts ready for `md5_append`.
    SHMd5();
    ~SHMd5();
    SHMd5(const SHMd5&) = delete;
    SHMd5& operator=(const SHMd5&) = delete;

    /// Starts a new digest, dropping whatever was appended before.
    void md5_init();
    /// Adds length bytes at data to the digest.
    void md5_append(const void* data, std::size_t length);
    /// Ends the digest and writes its 16 bytes; the next `md5_append` starts a new one.
    void md5_finish(std::uint8_t digest[kDigestLength]);

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
    bool m_started = false;
};

} // namespace SHSupports
