#pragma once

#include "engine/Geometry.h"

#include <string>
#include <vector>

namespace engine {

/// The engine's seam to the machine it runs on: message boxes, the log, the wall clock, the
/// window and the writable directory. The desktop host installs its own; tests and tools use
/// NullPlatform. The game's own host services (social network, ads …) are a separate interface.
class Platform {
public:
    virtual ~Platform();

    /// Shows a system message box; must not block the frame loop.
    virtual void showMessageBox(const std::string& title, const std::string& message) = 0;
    /// Writes one line to the log.
    virtual void log(const std::string& message) = 0;
    /// Wall-clock time in seconds since the Unix epoch. Every read of the time goes through here.
    virtual double now() = 0;
    /// Size of the drawing surface in pixels.
    virtual Size windowSizeInPixels() = 0;
    /// Dots per inch of the screen (drag thresholds are in inches).
    virtual float screenDpi() { return 160.0f; }
    /// Two-letter ISO 639-1 code of the user's language ("en", "zh", "ja" …), lower case.
    virtual std::string languageCode() { return "en"; }
    /// Directory where stored settings and the game's files live; ends with '/'.
    virtual std::string writableDirectory() = 0;

    /// The platform in use; a NullPlatform until a host installs its own.
    static Platform& current();
    /// Installs a platform (not owned); nullptr goes back to the built-in NullPlatform.
    static void setCurrent(Platform* platform);
};

/// Platform for tests and headless tools: records message boxes and log lines, has a settable
/// clock and window size, and a writable directory chosen at construction.
class NullPlatform : public Platform {
public:
    struct MessageBox {
        std::string title;
        std::string message;
    };

    /// writableDirectory empty: a fresh directory under the system's temporary directory.
    explicit NullPlatform(std::string writableDirectory = {});

    void showMessageBox(const std::string& title, const std::string& message) override;
    void log(const std::string& message) override;
    double now() override { return m_now; }
    Size windowSizeInPixels() override { return m_windowSize; }
    float screenDpi() override { return m_dpi; }
    std::string languageCode() override { return m_languageCode; }
    std::string writableDirectory() override { return m_writableDirectory; }

    void setNow(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }
    void setWindowSizeInPixels(Size size) { m_windowSize = size; }
    void setScreenDpi(float dpi) { m_dpi = dpi; }
    void setLanguageCode(std::string code) { m_languageCode = std::move(code); }

    const std::vector<MessageBox>& messageBoxes() const { return m_messageBoxes; }
    const std::vector<std::string>& logLines() const { return m_logLines; }
    void clearRecords() {
        m_messageBoxes.clear();
        m_logLines.clear();
    }

private:
    std::string m_writableDirectory;
    double m_now = 1.7e9;
    Size m_windowSize{480, 320};
    float m_dpi = 160.0f;
    std::string m_languageCode = "en";
    std::vector<MessageBox> m_messageBoxes;
    std::vector<std::string> m_logLines;
};

/// Logs through the current platform, printf-style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
