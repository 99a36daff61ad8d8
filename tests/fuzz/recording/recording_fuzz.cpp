// Fuzz target for the recording reader: random texts through the parser. Nothing may crash or
// read out of bounds; what the reader accepts holds only whole, finite samples it had bytes for,
// and writing it out and reading it back gives the same recording.

#include "MXRecording.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<MXRecording> recording = MXRecording::fromText(text);
    if (!recording) {
        return 0;
    }
    // Base64 packs three bytes in four characters: no text this long can hold more samples.
    if (recording->samples.empty() ||
        recording->samples.size() > size / 4 * 3 / kMXRecordingSampleBytes + 1) {
        std::abort();
    }
    for (const MXAffineTransformTag& sample : recording->samples) {
        if (!std::isfinite(sample.x) || !std::isfinite(sample.y) ||
            !std::isfinite(sample.rotation)) {
            std::abort();
        }
    }
    if (recording->lastFrames < 0 || recording->lastFrames >= kMXRecordingSampleInterval) {
        std::abort();
    }
    const std::optional<MXRecording> again = MXRecording::fromText(recording->toText());
    if (!again || again->samples != recording->samples || again->time != recording->time ||
        again->lastFrames != recording->lastFrames || again->complete != recording->complete ||
        again->moto != recording->moto || again->role != recording->role) {
        std::abort();
    }
    return 0;
}
