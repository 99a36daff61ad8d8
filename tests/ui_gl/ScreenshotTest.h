#pragma once

#include "RecordingHost.h"

#include "engine/Platform.h"
#include "engine/Sound.h"
#include "engine/Texture2D.h"
#include "engine/backends/GLContext.h"
#include "engine/backends/GLES2Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

/// A window shape and the language the game runs in.
struct Shot {
    int width, height;
    const char* language;
};

/// "en_480x320": the suffix of a shot's pictures and the name of its test instance.
std::string shotName(const Shot& shot);
/// Names the instances of a suite instantiated with shots.
struct ShotNamer {
    std::string operator()(const ::testing::TestParamInfo<Shot>& info) const {
        return shotName(info.param);
    }
};

/// Everything a screenshot suite starts from: the real GL ES 2 renderer on the headless context
/// of the shot's window shape (one per shape, kept for the whole run), a platform in the shot's
/// language with a writable directory of its own, the built resources, no singletons left from
/// earlier tests, a recording host and silent sound. Pictures go to VELORAK_SCREENSHOT_DIR, or
/// to `defaultDirectory` under the build directory.
class ScreenshotTest : public ::testing::TestWithParam<Shot> {
protected:
    explicit ScreenshotTest(std::string defaultDirectory);

    void SetUp() override;
    void TearDown() override;

    /// The host installed for the test; a suite with a host of its own returns it.
    virtual RecordingHost& host() { return m_host; }
    /// The resource root the test reads from (default: the build's resources).
    virtual std::string resourceRoot();

    /// Runs frames of 1/60 s, each presented.
    void frames(int count);
    /// A director of the shot's window shape: 320 design units high, as wide as the shape.
    void resetDirectorToShape();
    /// Draws one more frame, writes it as NAME_<shot>.png before it is presented and returns it.
    engine::Image shoot(const std::string& name);
    /// Draws one more frame and returns it without writing it; `name` given: writes it too.
    engine::Image drawFrame(const std::string* name = nullptr);
    /// The file a picture of this shot is written to.
    std::filesystem::path shotFile(const std::string& name) const;

    /// Pixel at window pixel (x, y) counted from the top-left.
    static engine::Color4B at(const engine::Image& frame, int x, int y);

    static constexpr float kFrame = 1.0f / 60;

    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
    RecordingHost m_host;
    engine::GLContext* m_context = nullptr; // one per shape, kept for the run
    std::unique_ptr<engine::GLES2Renderer> m_renderer;
    std::string m_savedRoot;
    std::filesystem::path m_directory;

private:
    std::string m_defaultDirectory;
};
