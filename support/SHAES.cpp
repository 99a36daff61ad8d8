/*
 * Encrypts and decrypts text with AES-256-CBC through OpenSSL's EVP interface. Both directions
 * share one helper: encryption appends the format's padding and then runs the cipher, while
 * decryption cuts its input to whole blocks, runs the cipher and then strips the padding. Key and
 * IV texts of any length work because they are fitted to size first. A failure of the crypto
 * library is reported by the assertion and comes back as an empty string.
 */
#include "SHAES.h"

#include "SHAssert.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>

namespace SHSupports {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Longer text is cut at Length and shorter text leaves the tail at zero, so EVP can read its fixed
// 32 or 16 bytes without running past the caller's view.
template <std::size_t Length> std::array<unsigned char, Length> zeroFilled(std::string_view text) {
    std::array<unsigned char, Length> buffer{};
    std::copy_n(text.begin(), std::min(text.size(), Length), buffer.begin());
    return buffer;
}

// Runs whole blocks through AES-256-CBC with EVP's own padding off: the format's padding is
// ours. Empty on a failure of the crypto library.
std::string runCipher(std::string_view blocks, std::string_view keyText, std::string_view iv,
                      bool encrypting) {
    const auto key = zeroFilled<SHAES::kKeyLength>(keyText);
    const auto ivBytes = zeroFilled<SHAES::kBlockLength>(iv);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!SH_ASSERT(context != nullptr) ||
        !SH_ASSERT(EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(),
                                     ivBytes.data(), encrypting ? 1 : 0) == 1)) {
        return {};
    }
    // With EVP's padding off, the final step fails unless the input is a multiple of 16 bytes, so
    // both callers pass whole blocks only.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    std::string out(blocks.size() + SHAES::kBlockLength, '\0');
    auto* output = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int finalWritten = 0;
    // EVP takes int lengths; the files are far smaller, but feed it in slices all the same.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    std::size_t total = 0;
    for (std::size_t offset = 0; offset < blocks.size(); offset += kSlice) {
        const std::size_t length = std::min(kSlice, blocks.size() - offset);
        if (!SH_ASSERT(
                EVP_CipherUpdate(context.get(), output + total, &written,
                                 reinterpret_cast<const unsigned char*>(blocks.data()) + offset,
                                 static_cast<int>(length)) == 1)) {
            return {};
        }
        total += static_cast<std::size_t>(written);
    }
    if (!SH_ASSERT(EVP_CipherFinal_ex(context.get(), output + total, &finalWritten) == 1)) {
        return {};
    }
    total += static_cast<std::size_t>(finalWritten);
    out.resize(total);
    return out;
}

} // namespace

std::string SHAES::encrypt(std::string_view text, std::string_view keyText, std::string_view iv) {
    // A full block is added when the text already fits: 20 bytes get 12 more, 16 bytes get 16
    // more.
    const std::size_t padding = kBlockLength - text.size() % kBlockLength;
    std::string padded;
    padded.reserve(text.size() + padding);
    padded.append(text);
    padded.append(padding - 1, '\0');
    padded += static_cast<char>(padding);
    return runCipher(padded, keyText, iv, true);
}

std::string SHAES::decrypt(std::string_view data, std::string_view keyText, std::string_view iv) {
    const std::size_t whole = data.size() - data.size() % kBlockLength;
    if (whole == 0) {
        return {};
    }
    std::string plain = runCipher(data.substr(0, whole), keyText, iv, false);
    // A failed cipher run gives an empty string; leaving here also keeps back() from being called
    // on it.
    if (plain.size() != whole) {
        return {};
    }
    // Read as unsigned so that bytes from 128 up do not turn negative. With 32 bytes decrypted, a
    // last byte of 12 leaves 20 and one of 200 leaves 16.
    const auto n = static_cast<unsigned char>(plain.back());
    if (n >= kBlockLength) {
        plain.resize(whole - kBlockLength);
    } else if (n > 0) {
        plain.resize(whole - n);
    }
    return plain;
}

} // namespace SHSupports
