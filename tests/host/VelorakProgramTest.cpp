// The velorak program itself, run the way CI and players run it: headless screenshots, --help
// and mistakes on the command line.

#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr
};

ProgramRun velorak(const std::string& arguments) {
    ProgramRun run;
    const std::string command = std::string("'") + VELORAK_PROGRAM + "' " + arguments + " 2>&1";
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
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }
    fs::path directory;
};

TEST_F(VelorakProgramTest, ScreenshotRendersTheSampleSceneHeadless) {
    const fs::path shot = directory / "sample.png";
    const ProgramRun run = velorak("--screenshot '" + shot.string() +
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
