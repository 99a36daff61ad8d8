// The velorak program itself, run the way CI and players run it: headless screenshots of the
// race and the sample scene, --help and mistakes on the command line.

#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr
};

ProgramRun velorak(const std::string& arguments, const std::string& environment = {}) {
    ProgramRun run;
    const std::string command = environment + "'" + VELORAK_PROGRAM + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), count);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class VelorakProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("velorak-program-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid())); // checkouts built side by side test at once
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }
    fs::path directory;
};

TEST_F(VelorakProgramTest, ScreenshotRendersTheSampleSceneHeadless) {
    const fs::path shot = directory / "sample.png";
    const ProgramRun run = velorak("--scene sample --screenshot '" + shot.string() +
                                   "' --frames 30 --size 480x320 "
                                   "--data '" +
                                   (directory / "data").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const engine::Image image = engine::Image::load(shot.string());
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 320);

    // Non-trivial: many colours, the sky at the top, the ground at the bottom, and text.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        colours.insert(std::uint32_t(image.pixels[i]) << 16 | image.pixels[i + 1] << 8 |
                       image.pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 500u);
    const auto pixel = [&](int x, int y) { return &image.pixels[std::size_t(y * 480 + x) * 4]; };
    const std::uint8_t* sky = pixel(470, 6);
    EXPECT_GT(sky[2], sky[0]) << "blue sky in the top corner";
    const std::uint8_t* ground = pixel(240, 315);
    EXPECT_GT(ground[0], ground[2]) << "brown ground at the bottom";
    EXPECT_TRUE(fs::exists(directory / "data")) << "the chosen data directory is used";
}

// Share of the pixels in rows [top, bottom) that pass `test`.
template <typename Test>
double shareOfRows(const engine::Image& image, int top, int bottom, Test test) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[std::size_t(y * image.width + x) * 4];
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    return double(count) / double((bottom - top) * image.width);
}

std::size_t colourCount(const engine::Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        colours.insert(std::uint32_t(image.pixels[i]) << 16 | image.pixels[i + 1] << 8 |
                       image.pixels[i + 2]);
    }
    return colours.size();
}

bool isSky(int r, int /*g*/, int b) {
    return b > r + 40 && b > 150;
}
bool isEarth(int r, int g, int b) {
    return r > b + 30 && r >= g && r > 60;
}

TEST_F(VelorakProgramTest, RaceOfTheFirstLevelIsDrawnWithTheGameArt) {
    struct Case {
        std::string arguments;
        int width;
        int height;
        bool controlsHint; // the first ten levels open under their controls hint
    };
    const std::vector<Case> cases = {
        {"--race 0 10", 960, 640, false},
        {"--race 0 0", 1280, 720, true}, // under its controls hint
        {"--race 0 12 --bike 2 --rider 3", 480, 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " at " + std::to_string(c.width));
        const fs::path shot = directory / "race.png";
        fs::remove(shot);
        const ProgramRun run =
            velorak(c.arguments + " --screenshot '" + shot.string() + "' --frames 120 --size " +
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " --data '" +
                    (directory / "data").string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Assert error"), std::string::npos) << run.output;
        const engine::Image image = engine::Image::load(shot.string());
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_GT(colourCount(image), 500u);
        if (c.controlsHint) {
            continue;
        }
        // The sky over the level, and the level's ground across the bottom of the window.
        const int h = image.height;
        EXPECT_GT(shareOfRows(image, 0, h / 10, isSky), 0.5);
        EXPECT_GT(shareOfRows(image, h * 8 / 10, h, isEarth), 0.6);
    }
}

TEST_F(VelorakProgramTest, WatchModePlaysTheShippedRecordingBetweenLetterboxBars) {
    const fs::path shot = directory / "watch.png";
    const ProgramRun run =
        velorak("--watch 0 0 --screenshot '" + shot.string() +
                "' --frames 90 --size 960x640 --data '" + (directory / "data").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const engine::Image image = engine::Image::load(shot.string());
    ASSERT_EQ(image.height, 640);
    EXPECT_GT(colourCount(image), 500u);
    // The bars have slid in over the top and bottom edges; the level is drawn between them.
    const auto dark = [](int r, int g, int b) { return r + g + b < 200; };
    EXPECT_GT(shareOfRows(image, 0, 20, dark), 0.9);
    EXPECT_GT(shareOfRows(image, 620, 640, dark), 0.9);
    EXPECT_GT(shareOfRows(image, 100, 160, isSky), 0.5);
    EXPECT_GT(shareOfRows(image, 480, 560, isEarth), 0.3);
}

TEST_F(VelorakProgramTest, RaceWithoutItsLevelFileStillRuns) {
    // Resources without levels: the race screen stands empty and says so, nothing crashes.
    const fs::path empty = directory / "no-resources";
    fs::create_directories(empty);
    const fs::path shot = directory / "empty.png";
    const ProgramRun run =
        velorak("--race 2 5 --screenshot '" + shot.string() + "' --frames 10 --data '" +
                    (directory / "data").string() + "'",
                "VELORAK_RESOURCES='" + empty.string() + "' ");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Assert error"), std::string::npos) << "the missing level is told";
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(VelorakProgramTest, HelpAndMistakesOnTheCommandLine) {
    const ProgramRun help = velorak("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos);

    const ProgramRun bogus = velorak("--bogus");
    EXPECT_EQ(bogus.status, 2);
    EXPECT_NE(bogus.output.find("unknown argument '--bogus'"), std::string::npos);
    EXPECT_EQ(velorak("--size 10x10").status, 2);

    const ProgramRun unwritable = velorak("--screenshot '" + (directory / "x.png").string() +
                                          "' --data /proc/velorak-cannot-be-here");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write to"), std::string::npos);

    const ProgramRun nowhere =
        velorak("--screenshot '" + (directory / "missing/dir/x.png").string() + "' --frames 1 " +
                "--data '" + (directory / "data").string() + "'");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.output.find("could not write the screenshot"), std::string::npos);
}

} // namespace
