/*
 * Checks how a recorded ride becomes text and is read back. toText() writes a JSON object whose
 * "video" string carries the samples as base64, and fromText() returns either a recording or an
 * empty optional plus an error message. The tests fix the exact layout first, then the round trip,
 * then what the reader accepts, trims or refuses. They also cover lastFramesForFrameCounter(),
 * which gives the length of the stretch before the final sample, with 0 standing for a full one.
 */
#include "MXRecording.h"

#include "SHJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A sample is three floats, so 12 bytes or exactly 16 base64 characters; the first 16 characters
// of the blocks below are the first sample. The alphabet is the URL-safe one: 0.5f ends in the
// bytes 00 00 3F, whose last six bits are 63, written as an underscore.
const std::vector<MXAffineTransformTag> kTwoSamples = {{1.0f, -2.0f, 0.5f}, {3.0f, 4.0f, -90.0f}};

TEST(MXRecordingTest, WritesSevenKeysAlphabeticallyWithLittleEndianSamples) {
    MXRecording recording;
    recording.samples = kTwoSamples;
    recording.lastFrames = 4;
    recording.time = 100;
    recording.complete = true;
    recording.moto = 3;
    recording.role = 2;
    const std::string text = recording.toText();

    // jsoncpp's styled layout, keys sorted; the block is the two samples as float32 LE.
    EXPECT_EQ(text, "{\n"
                    "\t\"complete\" : true,\n"
                    "\t\"lfn\" : 4,\n"
                    "\t\"moto\" : 3,\n"
                    "\t\"role\" : 2,\n"
                    "\t\"size\" : 2,\n"
                    "\t\"time\" : 100,\n"
                    "\t\"video\" : \"AACAPwAAAMAAAAA_AABAQAAAgEAAALTC\"\n"
                    "}\n");

    const std::optional<MXRecording> back = MXRecording::fromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, kTwoSamples);
    EXPECT_EQ(back->lastFrames, 4);
    EXPECT_EQ(back->time, 100);
    EXPECT_TRUE(back->complete);
    EXPECT_EQ(back->moto, 3);
    EXPECT_EQ(back->role, 2);
}

TEST(MXRecordingTest, LongRunRoundTripsBitForBit) {
    MXRecording recording;
    for (int frame = 0; frame <= kMXRecordingLastFrame; frame += kMXRecordingSampleInterval) {
        // Most of these products have no exact binary value, so a detour through rounded decimal
        // text would show up in the exact comparison below.
        recording.samples.push_back(
            {frame * 3.3f + 0.1f, 4096.0f - frame * 0.7f, float(frame % 721) - 360.25f});
    }
    recording.complete = false;
    const std::optional<MXRecording> back = MXRecording::fromText(recording.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, recording.samples);
    EXPECT_FALSE(back->complete);
}

TEST(MXRecordingTest, LastFramesCountFromTheFinalFrameCounter) {
    // The counter has moved one past the final frame when the run is saved.
    struct Case {
        int finalFrame;
        int lastFrames;
    };
    // Samples are 6 frames apart: 100 = 16 * 6 + 4 leaves 4 frames, while 96 = 16 * 6 leaves none.
    // Counter 0 would mean final frame -1, whose plain C++ remainder is -1, hence the separate
    // check for 5.
    for (const Case& c : {Case{100, 4}, Case{96, 0}, Case{0, 0}, Case{1, 1}, Case{5, 5}}) {
        EXPECT_EQ(MXRecording::lastFramesForFrameCounter(c.finalFrame + 1), c.lastFrames)
            << c.finalFrame;
    }
    EXPECT_EQ(MXRecording::lastFramesForFrameCounter(0), 5); // never negative
}

TEST(MXRecordingTest, LenientMembersReadAsTheConventionsSay) {
    const std::optional<MXRecording> r = MXRecording::fromText(
        R"({"video":"AACAPwAAAMAAAAA_AABAQAAAgEAAALTC","size":"2","lfn":"3","time":"77",
            "complete":"yes","moto":"4"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->samples.size(), 2u);
    EXPECT_EQ(r->lastFrames, 3);
    EXPECT_EQ(r->time, 77);
    EXPECT_TRUE(r->complete);
    EXPECT_EQ(r->moto, 4);
    EXPECT_EQ(r->role, 0); // missing
}

// The number of samples kept is the smaller of "size" and the whole 12-byte groups decoded. The
// huge size shows that the count has to be limited by the bytes at hand, since 2147483647 * 12
// does not fit in an int.
TEST(MXRecordingTest, KeepsOnlyWholeSamplesItHasBytesFor) {
    struct Case {
        const char* name;
        const char* video;
        int size;
        std::size_t samples;
    };
    const Case cases[] = {
        // 20 bytes: one whole sample and 8 bytes of the second.
        {"short block", "AACAPwAAAMAAAAA_AABAQAAAgEA=", 2, 1},
        {"size below the block", "AACAPwAAAMAAAAA_AABAQAAAgEAAALTC", 1, 1},
        {"huge size", "AACAPwAAAMAAAAA_AABAQAAAgEAAALTC", 2147483647, 2},
        // A foreign character ends the block early.
        {"block cut by junk", "AACAPwAAAMAAAAA_!AABAQAAAgEAAALTC", 2, 1},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"video":")") + c.video + R"(","size":)" + std::to_string(c.size) + "}";
        const std::optional<MXRecording> r = MXRecording::fromText(text);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->samples.size(), c.samples) << c.name;
        EXPECT_EQ(r->samples.front(), kTwoSamples.front()) << c.name;
    }
}

TEST(MXRecordingTest, UnreadableRecordingsAreRefusedWithAReason) {
    const char* const broken[] = {
        "",
        "not json at all",
        "[1, 2, 3]",
        "\"AACAPwAAAMAAAAA_\"",
        R"({"size":1})",                              // no block
        R"({"video":"AACAPwAAAMAAAAA_","size":0})",   // no sample asked for
        R"({"video":"AACAPwAAAMAAAAA_","size":-5})",  // negative count
        R"({"video":"AACAPwAAAMAA","size":1})",       // 9 bytes: no whole sample
        R"({"video":"AADAfwAAAAAAAAAA","size":1})",   // NaN position
        R"({"video":["AACAPwAAAMAAAAA_"],"size":1})", // block of the wrong type
        R"({"video":"AACAPwAAAMAAAAA_","size":1)",    // cut short
    };
    for (const char* text : broken) {
        std::string error;
        EXPECT_FALSE(MXRecording::fromText(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(MXRecordingTest, LastFramesOutsideARealRunPlayAsARegularStretch) {
    // Only 0 to 5 can be left over from a 6-frame interval, so both neighbours of that range are
    // tried as well as extreme values. The recording itself stays readable.
    for (const char* lfn : {"-1", "6", "1000000", "-2147483648"}) {
        const std::string text =
            std::string(R"({"video":"AACAPwAAAMAAAAA_","size":1,"lfn":)") + lfn + "}";
        const std::optional<MXRecording> r = MXRecording::fromText(text);
        ASSERT_TRUE(r) << lfn;
        EXPECT_EQ(r->lastFrames, 0) << lfn;
    }
}

} // namespace
