/*
 * Converts a recorded run to and from its JSON text. Writing packs the samples into a raw byte
 * block, wraps that in web-safe Base64 and puts the scalar values beside it. Reading goes the
 * other way and is strict about the samples but lenient about the frame remainder: it gives up at
 * the first problem that leaves no usable run, and hands back a recording only when it has at
 * least one sample and all of them are finite. Encoder and decoder must agree on field order, byte
 * order and sample size.
 */
#include "MXRecording.h"

#include "SHBase64.h"
#include "SHJson.h"

#include <json/json.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using SHSupports::SHJson;

// Copies the bit pattern, so no decimal rounding occurs: 1.0f is 0x3F800000 and is written as 00
// 00 80 3F.
void putFloat(std::string& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The block is little-endian whatever the machine is.
    out.push_back(static_cast<char>(bits & 0xFFu));
    out.push_back(static_cast<char>((bits >> 8) & 0xFFu));
    out.push_back(static_cast<char>((bits >> 16) & 0xFFu));
    out.push_back(static_cast<char>((bits >> 24) & 0xFFu));
}

// Needs four readable bytes. They are unsigned because a negative char would be sign-extended and
// spill ones into the higher bytes.
float getFloat(const unsigned char* bytes) {
    const std::uint32_t bits = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                               (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    return std::bit_cast<float>(bits);
}

bool isFinite(const MXAffineTransformTag& sample) {
    return std::isfinite(sample.x) && std::isfinite(sample.y) && std::isfinite(sample.rotation);
}

void setError(std::string* error, const char* text) {
    if (error != nullptr) {
        *error = text;
    }
}

} // namespace

// On success `error` is left untouched, so callers should judge by the result and not by the text.
std::optional<MXRecording> MXRecording::fromText(std::string_view text, std::string* error) {
    if (text.empty()) {
        setError(error, "the recording is empty");
        return std::nullopt;
    }
    std::string parseError;
    const std::optional<Json::Value> root = SHJson::parse(text, &parseError);
    if (!root) {
        setError(error, ("the recording is not JSON: " + parseError).c_str());
        return std::nullopt;
    }
    if (!root->isObject()) {
        setError(error, "the recording is not a JSON object");
        return std::nullopt;
    }

    MXRecording recording;
    recording.time = SHJson::getInt(*root, "time");
    recording.lastFrames = SHJson::getInt(*root, "lfn");
    // Only 0 … 5 can come out of a real run; anything else would stretch the last segment
    // forever (or run it backwards), so it plays as a regular one.
    if (recording.lastFrames < 0 || recording.lastFrames >= kMXRecordingSampleInterval) {
        recording.lastFrames = 0;
    }
    recording.complete = SHJson::getBool(*root, "complete");
    recording.moto = SHJson::getInt(*root, "moto");
    recording.role = SHJson::getInt(*root, "role");

    const int size = SHJson::getInt(*root, "size");
    const std::string bytes =
        SHSupports::SHBase64::base64DecodeWebSafe(SHJson::getString(*root, "video"));
    // A negative "size" counts as 0, which yields no samples and is rejected just below.
    recording.samples = decodeSamples(bytes, size > 0 ? std::size_t(size) : 0);
    if (recording.samples.empty()) {
        setError(error, "the recording holds no whole sample");
        return std::nullopt;
    }
    // Four arbitrary bytes can decode to NaN or infinity, so damaged data may pass the length
    // test; one such sample rejects the whole recording.
    if (!std::all_of(recording.samples.begin(), recording.samples.end(), isFinite)) {
        setError(error, "the recording holds a sample that is not a finite number");
        return std::nullopt;
    }
    return recording;
}

std::string MXRecording::toText() const {
    Json::Value root(Json::objectValue);
    root["video"] = SHSupports::SHBase64::base64EncodeWebSafe(encodeSamples(samples));
    root["size"] = static_cast<Json::Int>(samples.size());
    root["lfn"] = lastFrames;
    root["time"] = time;
    root["complete"] = complete;
    root["moto"] = moto;
    root["role"] = role;
    return SHJson::styledString(root);
}

// A counter of 13 gives 0 and 14 gives 1. In C++ the remainder keeps the dividend's sign, so a
// counter of 0 gives −1, which is lifted to 5.
int MXRecording::lastFramesForFrameCounter(int frameCounter) {
    const int r = (frameCounter - 1) % kMXRecordingSampleInterval;
    return r < 0 ? r + kMXRecordingSampleInterval : r;
}

std::string MXRecording::encodeSamples(const std::vector<MXAffineTransformTag>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * kMXRecordingSampleBytes);
    for (const MXAffineTransformTag& sample : samples) {
        putFloat(bytes, sample.x);
        putFloat(bytes, sample.y);
        putFloat(bytes, sample.rotation);
    }
    return bytes;
}

std::vector<MXAffineTransformTag> MXRecording::decodeSamples(std::string_view bytes,
                                                             std::size_t maxSamples) {
    // The claimed count is capped by the bytes present before anything is reserved, so a huge
    // claim cannot cause a huge allocation. With 100 bytes and a limit of 10 the result is 8
    // samples, and the last 4 bytes are ignored.
    const std::size_t count = std::min(maxSamples, bytes.size() / kMXRecordingSampleBytes);
    std::vector<MXAffineTransformTag> samples;
    samples.reserve(count);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* sample = data + i * kMXRecordingSampleBytes;
        // Offsets 0, 4 and 8 mirror the order in which `encodeSamples` writes x, y and rotation.
        samples.push_back({getFloat(sample), getFloat(sample + 4), getFloat(sample + 8)});
    }
    return samples;
}
