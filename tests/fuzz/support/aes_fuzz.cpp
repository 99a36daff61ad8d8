// Encrypted files on the device can be damaged or replaced: decrypting any bytes is safe and
// never grows them, and encryption round-trips every plaintext.
#include "SHAES.h"

#include "VelorakBuildSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using SHSupports::SHAES;
using velorak::settings::kFileIv;
using velorak::settings::kFileKey;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string plain = SHAES::decrypt(input, kFileKey, kFileIv);
    if (plain.size() > size) {
        std::abort();
    }
    const std::string cipher = SHAES::encrypt(input, kFileKey, kFileIv);
    if (cipher.size() % SHAES::kBlockLength != 0 || cipher.size() <= size ||
        SHAES::decrypt(cipher, kFileKey, kFileIv) != input) {
        std::abort();
    }
    return 0;
}
