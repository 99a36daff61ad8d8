#include "Secrets.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <sys/random.h>
#include <vector>

namespace server {

namespace {

// Frees a digest context kept by a thread.
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool fillRandom(unsigned char* out, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

std::string toHex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        hex[2 * i] = kDigits[data[i] >> 4];
        hex[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    return hex;
}

} // namespace

std::optional<std::string> Secrets::randomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (!fillRandom(buffer.data(), buffer.size())) {
        return std::nullopt;
    }
    return toHex(buffer.data(), buffer.size());
}

std::optional<std::string> Secrets::randomCode(std::size_t length, std::string_view alphabet) {
    std::string code;
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256u - 256u % static_cast<unsigned>(alphabet.size());
    while (code.size() < length) {
        unsigned char byte = 0;
        if (!fillRandom(&byte, 1)) {
            return std::nullopt;
        }
        if (byte < limit) {
            code.push_back(alphabet[byte % alphabet.size()]);
        }
    }
    return code;
}

std::string Secrets::digest(std::string_view text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Fetched once: a digest named by EVP_sha256() is looked up again (under a process-wide
    // lock) on every use.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const EVP_MD* const md = sha256 ? sha256 : EVP_sha256();
    // Each thread keeps its context: a one-off digest allocates and frees a new one every time,
    // which costs as much as the hashing of a session id.
    thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex2(context.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), out, &size) != 1) {
        EVP_Digest(text.data(), text.size(), out, &size, md, nullptr);
    }
    return toHex(out, size);
}

bool Secrets::sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace server
