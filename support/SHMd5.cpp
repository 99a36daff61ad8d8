/*
 * Computes MD5 digests with one OpenSSL context per object. Bytes go in through md5_append in as
 * many pieces as the caller likes, and md5_finish writes the result. m_started links the two:
 * finishing clears it, and the next append or finish then restarts the context by itself.
 */
#include "SHMd5.h"

#include "SHAssert.h"

#include <openssl/evp.h>

namespace SHSupports {

void SHMd5::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

SHMd5::SHMd5() : m_context(EVP_MD_CTX_new()) {
    md5_init();
}

SHMd5::~SHMd5() = default;

void SHMd5::md5_init() {
    // The null check comes first: && keeps a context that could not be allocated from reaching
    // OpenSSL, and m_started is then false.
    m_started = SH_ASSERT(m_context != nullptr) &&
                SH_ASSERT(EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) == 1);
}

void SHMd5::md5_append(const void* data, std::size_t length) {
    if (!m_started) {
        md5_init();
    }
    if (m_started && length > 0 && data != nullptr) {
        SH_ASSERT(EVP_DigestUpdate(m_context.get(), data, length) == 1);
    }
}

void SHMd5::md5_finish(std::uint8_t digest[kDigestLength]) {
    // Finishing with nothing started, as in a second call in a row, gives the digest of zero
    // bytes.
    if (!m_started) {
        md5_init();
    }
    unsigned int written = 0;
    if (!m_started || EVP_DigestFinal_ex(m_context.get(), digest, &written) != 1 ||
        written != kDigestLength) {
        // Only a broken crypto library gets here; a fixed digest keeps callers well defined.
        SHAssert::fail(__FILE__, __func__, __LINE__);
        for (std::size_t i = 0; i < kDigestLength; ++i) {
            digest[i] = 0;
        }
    }
    m_started = false;
}

std::string SHMd5::toHex(const Digest& digest) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(kDigestLength * 2);
    for (const std::uint8_t byte : digest) {
        // High half first, with leading zeros kept: 0xa7 gives "a7" and 0x05 gives "05".
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0f];
    }
    return hex;
}

std::string SHMd5::digestOfString(std::string_view text) {
    SHMd5 md5;
    md5.md5_append(text.data(), text.size());
    Digest digest{};
    md5.md5_finish(digest.data());
    return toHex(digest);
}

} // namespace SHSupports
