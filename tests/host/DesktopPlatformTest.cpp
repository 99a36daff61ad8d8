/*
 * Checks the desktop platform without opening a window: where its data directory lies and how it
 * is created, how message boxes are passed on, and the window and clock values it reports. The
 * directory rules are tested through an environment lookup passed in as a function, so the real
 * environment is not touched. The directories themselves are created for real, most of them under
 * the system's temporary directory.
 */
#include "DesktopPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(DesktopPlatformTest, TheDefaultDataDirectoryFollowsTheXdgRules) {
    std::map<std::string, std::string> environment;
    // Behaves like the C function of that name: null for a missing variable, otherwise a pointer
    // into the map's string, which stays valid only until that entry changes.
    const auto getenv = [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found != environment.end() ? found->second.c_str() : nullptr;
    };
    environment["HOME"] = "/home/rider";
    EXPECT_EQ(DesktopPlatform::defaultWritableDirectory(getenv),
              "/home/rider/.local/share/velorak/");
    // A relative XDG_DATA_HOME counts as not set, so the path under HOME is used again.
    environment["XDG_DATA_HOME"] = "relative/is/ignored";
    EXPECT_EQ(DesktopPlatform::defaultWritableDirectory(getenv),
              "/home/rider/.local/share/velorak/");
    environment["XDG_DATA_HOME"] = "/data/rider";
    EXPECT_EQ(DesktopPlatform::defaultWritableDirectory(getenv), "/data/rider/velorak/");
}

TEST(DesktopPlatformTest, AChosenDataDirectoryIsMadeAbsoluteCreatedAndPrivate) {
    // The process id in the name keeps test runs at the same time apart; removing the directory
    // first clears what an aborted run may have left.
    const fs::path base = fs::temp_directory_path() / ("velorak-host-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path previous = fs::current_path();
    // The working directory changes only around the constructor. The path must therefore be made
    // absolute there; resolved later, it would point below the previous directory.
    fs::current_path(base);
    DesktopPlatform platform("nested/data");
    fs::current_path(previous);

    EXPECT_EQ(platform.writableDirectory(), (base / "nested/data/").string());
    EXPECT_TRUE(platform.isWritableDirectoryUsable());
    // Masked to the permission bits, the mode must be exactly 0700: full access for the owner and
    // none for group or others.
    EXPECT_EQ(fs::status(base / "nested/data").permissions() & fs::perms::all,
              fs::perms::owner_all);

    // Directories cannot be created under /proc, even by root. The failure is reported through the
    // flag, and construction itself still succeeds.
    DesktopPlatform unusable("/proc/velorak-cannot-be-here");
    EXPECT_FALSE(unusable.isWritableDirectoryUsable());
    fs::remove_all(base);
}

TEST(DesktopPlatformTest, MessageBoxesAreLoggedAndHandedOnWithoutWaiting) {
    DesktopPlatform platform(fs::temp_directory_path() / "velorak-host-platform");
    std::vector<std::string> shown;
    platform.setMessageBoxHandler([&](const std::string& title, const std::string& message) {
        shown.push_back(title + ": " + message);
    });
    // Capturing has to begin before the call, because the log line goes to the standard error
    // stream.
    testing::internal::CaptureStderr();
    platform.showMessageBox("Assert error", "MXBike.cpp function:update line:42");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, std::vector<std::string>{"Assert error: MXBike.cpp function:update line:42"});
    EXPECT_NE(log.find("[Assert error] MXBike.cpp function:update line:42"), std::string::npos);

    platform.setWindowSizeInPixels({1280, 720});
    EXPECT_EQ(platform.windowSizeInPixels(), engine::Size(1280, 720));
    // A negative density is replaced by the fallback.
    platform.setScreenDpi(-1);
    EXPECT_EQ(platform.screenDpi(), DesktopPlatform::kFallbackDpi);
    // 1.6 billion seconds after the Unix epoch falls in 2020, so the clock counts from the epoch
    // and not from the program's start.
    EXPECT_GT(platform.now(), 1.6e9);
}

} // namespace
