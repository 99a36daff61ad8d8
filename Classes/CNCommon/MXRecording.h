#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One recorded sample of a run: the bike node's place and attitude, 12 bytes in the recording.
struct MXAffineTransformTag {
    /// Position in level-layer coordinates (screen units).
    float x = 0;
    float y = 0;
    /// Node rotation in degrees, clockwise positive.
    float rotation = 0;

    constexpr bool operator==(const MXAffineTransformTag&) const = default;
};

/// Bike frames between two regular samples.
constexpr int kMXRecordingSampleInterval = 6;
/// Last bike frame that is still recorded (120 s at 60 frames per second).
constexpr int kMXRecordingLastFrame = 7200;
/// Bytes of one sample in the "video" block: three little-endian IEEE 754 float32.
constexpr std::size_t kMXRecordingSampleBytes = 12;

/// A recorded run as the recording text carries it: a JSON object (styled writer layout) whose
/// "video" member holds the samples as web-safe Base64, with "size", "lfn", "time", "complete",
/// "moto" and "role" beside it. Recordings are outside data (stored settings can be edited,
/// shipped files can be damaged), so reading never trusts a count it cannot back with bytes.
class MXRecording {
public:
    /// The samples, one every six bike frames plus the run's final frame.
    std::vector<MXAffineTransformTag> samples;
    /// Frames from the last regular sample to the final one ("lfn"), 0 … 5; 0 means the final
    /// sample fell on a regular sample frame.
    int lastFrames = 0;
    /// Race time of the run in frames of 1/60 s ("time").
    int time = 0;
    /// The run reached the finish ("complete").
    bool complete = true;
    /// Bike id of the run ("moto").
    int moto = 1;
    /// Rider id of the run ("role").
    int role = 1;

    /// Reads a recording text. nullopt, with a reason in `error` when given, for a text that is
    /// empty or not a JSON object, that holds no whole sample, or whose samples are not finite
    /// numbers. A "video" shorter than "size" samples keeps only its whole samples; a longer one
    /// keeps "size" of them. An "lfn" outside 0 … 5 reads as 0.
    [[nodiscard]] static std::optional<MXRecording> fromText(std::string_view text,
                                                             std::string* error = nullptr);
    /// The recording text (jsoncpp's styled layout, keys in alphabetical order).
    std::string toText() const;

    /// "lfn" of a run that ends when the bike's frame counter (already advanced past the final
    /// frame) has this value: (frameCounter − 1) mod 6, never negative.
    static int lastFramesForFrameCounter(int frameCounter);

    /// The samples as the "video" block's raw bytes (before Base64).
    static std::string encodeSamples(const std::vector<MXAffineTransformTag>& samples);
    /// Whole samples of a raw byte block, at most `maxSamples` of them.
    static std::vector<MXAffineTransformTag> decodeSamples(std::string_view bytes,
                                                           std::size_t maxSamples);
};
