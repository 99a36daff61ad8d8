#pragma once

#include "engine/Platform.h"

#include <functional>
#include <mutex>
#include <string>

/// The engine's platform on a desktop: the log goes to stderr, message boxes are logged and
/// handed to the host's in-game dialog (they never block the frame loop), the clock is the wall
/// clock and the window size is what the host last reported. Safe from any thread.
class DesktopPlatform : public engine::Platform {
public:
    /// Receives message boxes, on the thread that showed them.
    using MessageBoxHandler =
        std::function<void(const std::string& title, const std::string& message)>;

    /// Uses `writableDirectory` (created when missing, made absolute, ending in '/').
    explicit DesktopPlatform(std::string writableDirectory);

    /// The default writable directory: $XDG_DATA_HOME/velorak/, else ~/.local/share/velorak/
    /// (the home directory from $HOME, else the password database). `getenv` is replaceable for
    /// tests.
    static std::string
    defaultWritableDirectory(const std::function<const char*(const char*)>& getenv = nullptr);

    /// Where message boxes go besides the log (nullptr: only the log).
    void setMessageBoxHandler(MessageBoxHandler handler);
    /// The drawing surface's size in pixels (the host reports it at start and on every resize).
    void setWindowSizeInPixels(engine::Size size);
    /// Dots per inch of the window's display.
    void setScreenDpi(float dpi);
    /// True when the writable directory exists and can be written.
    bool isWritableDirectoryUsable() const { return m_writableUsable; }

    void showMessageBox(const std::string& title, const std::string& message) override;
    void log(const std::string& message) override;
    double now() override;
    engine::Size windowSizeInPixels() override;
    float screenDpi() override;
    std::string languageCode() override;
    std::string writableDirectory() override { return m_writableDirectory; }

    /// Dots per inch assumed when the display does not say (the usual desktop figure).
    static constexpr float kFallbackDpi = 96.0f;

private:
    mutable std::mutex m_mutex;
    std::string m_writableDirectory;
    bool m_writableUsable = false;
    MessageBoxHandler m_messageBoxHandler;
    engine::Size m_windowSize{960, 640};
    float m_dpi = kFallbackDpi;
    std::mutex m_logMutex;
};
