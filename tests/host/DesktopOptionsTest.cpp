#include "DesktopOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<DesktopOptions> parse(const std::vector<std::string>& arguments,
                                    std::string* error = nullptr) {
    std::string message;
    std::optional<DesktopOptions> options = DesktopOptions::parse(arguments, message);
    if (error != nullptr) {
        *error = message;
    }
    return options;
}

TEST(DesktopOptionsTest, ReadsWhatTheCommandLineAsksFor) {
    const auto defaults = parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->width, 960);
    EXPECT_EQ(defaults->height, 640);
    EXPECT_TRUE(defaults->screenshotPath.empty());
    EXPECT_EQ(defaults->frames, 0);

    const auto shot = parse({"--screenshot", "out.png", "--size=480x320", "--data", "/tmp/d"});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->screenshotPath, "out.png");
    EXPECT_EQ(shot->frames, DesktopOptions::kDefaultScreenshotFrames);
    EXPECT_EQ(shot->width, 480);
    EXPECT_EQ(shot->height, 320);
    EXPECT_EQ(shot->dataDirectory, "/tmp/d");

    const auto frames = parse({"--frames", "5", "--screenshot=a.png", "--size", "1280X720",
                               "--fullscreen", "--scene", "sample"});
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->frames, 5);
    EXPECT_EQ(frames->width, 1280);
    EXPECT_TRUE(frames->fullscreen);
    EXPECT_TRUE(parse({"--help"})->help);
}

TEST(DesktopOptionsTest, RefusesWhatMakesNoSenseWithAMessage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size"},
        {"--size", "960"},
        {"--size", "960x"},
        {"--size", "x640"},
        {"--size", "10x10"},
        {"--size", "99999x99"},
        {"--size", "-960x640"},
        {"--size", "960x640x2"},
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--frames", "99999999999"},
        {"--screenshot"},
        {"--screenshot="},
        {"--data="},
        {"--scene", "lobby"},
        {"--bogus"},
        {"level0001.plist"},
    };
    for (const auto& arguments : bad) {
        std::string error;
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_FALSE(parse(arguments, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
