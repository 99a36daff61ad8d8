/*
 * Checks how the desktop program's command line becomes a DesktopOptions value: defaults, both
 * ways of writing an option, the choice of a race, and the refusals. The tests go through a small
 * helper that returns an empty optional on refusal and hands out the message when asked. For races
 * they follow the options one step further, through launchRace(), to the values the game is
 * started with.
 */
#include "DesktopOptions.h"
#include "MXApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps the real parser so that tests which expect success need not supply a string for the
// message.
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
    // An empty argument list is valid and gives a usable set of options, not a refusal.
    const auto defaults = parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->width, 960);
    EXPECT_EQ(defaults->height, 640);
    EXPECT_TRUE(defaults->screenshotPath.empty());
    EXPECT_EQ(defaults->frames, 0);
    // With nothing asked for, the game opens on its first screen.
    EXPECT_EQ(defaults->show, DesktopOptions::Show::Game);
    EXPECT_EQ(defaults->raceScene, 0);
    EXPECT_EQ(defaults->raceLevel, 0);
    EXPECT_FALSE(defaults->watch);

    // An option's value may follow as the next argument or after "="; both forms are mixed here on
    // purpose.
    const auto shot = parse({"--screenshot", "out.png", "--size=480x320", "--data", "/tmp/d"});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->screenshotPath, "out.png");
    // A screenshot without a frame count gets the default count, where a plain start has 0.
    EXPECT_EQ(shot->frames, DesktopOptions::kDefaultScreenshotFrames);
    EXPECT_EQ(shot->width, 480);
    EXPECT_EQ(shot->height, 320);
    EXPECT_EQ(shot->dataDirectory, "/tmp/d");

    const auto frames = parse({"--frames", "5", "--screenshot=a.png", "--size", "1280X720",
                               "--fullscreen", "--scene", "sample"});
    ASSERT_TRUE(frames);
    // The count given explicitly wins over the screenshot default, even though it stands before
    // --screenshot.
    EXPECT_EQ(frames->frames, 5);
    // The size was written with a capital X, which separates as well as a small one.
    EXPECT_EQ(frames->width, 1280);
    EXPECT_TRUE(frames->fullscreen);
    EXPECT_EQ(frames->show, DesktopOptions::Show::Sample);
    EXPECT_TRUE(parse({"--help"})->help);
}

TEST(DesktopOptionsTest, ChoosesTheRaceAndItsBikeAndRider) {
    // --race takes two values, scene and then level. Scene 3 with level 29 is accepted, while the
    // refusals below include scene 4.
    const auto ride = parse({"--race", "3", "29", "--bike", "8", "--rider=6"});
    ASSERT_TRUE(ride);
    EXPECT_EQ(ride->show, DesktopOptions::Show::Race);
    const MXLaunchRace race = ride->launchRace();
    EXPECT_EQ(race.sceneIndex, 3);
    EXPECT_EQ(race.levelIndex, 29);
    EXPECT_EQ(race.cameraMode, kMXCameraModeRide);
    EXPECT_EQ(race.motoId, 8u);
    EXPECT_EQ(race.roleId, 6u);

    // Scene 0 has forty levels; "=" works for the first value.
    const auto watch = parse({"--watch=0", "39", "--screenshot", "w.png"});
    ASSERT_TRUE(watch);
    const MXLaunchRace watched = watch->launchRace();
    EXPECT_EQ(watched.sceneIndex, 0);
    EXPECT_EQ(watched.levelIndex, 39);
    EXPECT_EQ(watched.cameraMode, kMXCameraModeWatch);
    // Without --bike and --rider the ids stay unset, which differs from an id of 0.
    EXPECT_FALSE(watched.motoId);
    EXPECT_FALSE(watched.roleId);
}

TEST(DesktopOptionsTest, RefusesWhatMakesNoSenseWithAMessage) {
    // Each row must be refused on its own. Several sit just past a limit accepted above: scene 0
    // takes level 39 but not 40. Others hold trailing characters, such as "1x", or a number too
    // large for a 32-bit int. Some rows combine options that are valid alone but exclude each
    // other, such as --race with --watch.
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
        {"--race"},
        {"--race", "0"},
        {"--race", "4", "0"},
        {"--race", "-1", "0"},
        {"--race", "0", "40"},
        {"--race", "1", "30"},
        {"--race", "0", "-1"},
        {"--race", "one", "1"},
        {"--watch", "0", "1x"},
        {"--race", "0", "0", "--watch", "0", "1"},
        {"--race", "0", "0", "--scene", "sample"},
        {"--scene", "sample", "--bike", "2"},
        {"--bike", "2"}, // a bike is chosen for a race
        {"--bike", "0"},
        {"--bike", "9"},
        {"--rider", "7"},
        {"--rider"},
        {"--bogus"},
        {"level0001.plist"},
    };
    for (const auto& arguments : bad) {
        // A fresh string for each row, so a message left by the row before cannot satisfy the
        // check.
        std::string error;
        // Adds the row's arguments to a failure report, since all rows share the same two checks.
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_FALSE(parse(arguments, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
