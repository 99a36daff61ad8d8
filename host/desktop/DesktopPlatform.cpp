/*
 * Supplies the engine with what it needs from the desktop: a writable directory, the window's size
 * and density, the time, the language, and a way out for messages. The constructor settles the
 * directory once and later calls just read it. The window size, the dpi and the message box
 * handler may change while running and share m_mutex; stderr output has a lock of its own, so
 * logging does not wait for them.
 */
#include "DesktopPlatform.h"

#include "SystemLocale.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

DesktopPlatform::DesktopPlatform(std::string writableDirectory) {
    std::error_code error;
    fs::path directory = fs::absolute(
        writableDirectory.empty() ? defaultWritableDirectory() : writableDirectory, error);
    if (error) {
        // Without an absolute form the path is used as it was given; the checks below then decide
        // whether it is usable.
        directory = writableDirectory;
    }
    m_writableDirectory = directory.lexically_normal().string();
    if (m_writableDirectory.empty() || m_writableDirectory.back() != '/') {
        m_writableDirectory += '/';
    }
    const bool created = fs::create_directories(m_writableDirectory, error);
    // Stored settings and progress are the player's own: not for other users to read. A
    // directory that already existed keeps the permissions its owner gave it.
    if (created && !error) {
        fs::permissions(m_writableDirectory, fs::perms::owner_all, fs::perm_options::replace,
                        error);
        // A failed permission change is forgotten, so it alone does not make the directory count
        // as unusable.
        error.clear();
    }
    // Creating files in a directory takes both write and search permission, hence W_OK with X_OK.
    m_writableUsable = !error && fs::is_directory(m_writableDirectory, error) &&
                       ::access(m_writableDirectory.c_str(), W_OK | X_OK) == 0;
}

std::string
DesktopPlatform::defaultWritableDirectory(const std::function<const char*(const char*)>& getenv) {
    const auto variable = [&](const char* name) -> std::string {
        const char* value = getenv ? getenv(name) : std::getenv(name);
        return value != nullptr ? value : "";
    };
    // XDG says relative values are to be ignored.
    const std::string dataHome = variable("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        return (fs::path(dataHome) / "velorak").string() + "/";
    }
    std::string home = variable("HOME");
    // The password database is asked only with the real environment. A replaced getenv without
    // HOME leads to the temporary directory, whoever runs the test.
    if (home.empty() && !getenv) {
        if (const passwd* entry = getpwuid(getuid());
            entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
        }
    }
    if (home.empty()) {
        return (fs::temp_directory_path() / "velorak").string() + "/";
    }
    return (fs::path(home) / ".local" / "share" / "velorak").string() + "/";
}

void DesktopPlatform::setMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messageBoxHandler = std::move(handler);
}

void DesktopPlatform::setWindowSizeInPixels(engine::Size size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windowSize = size;
}

void DesktopPlatform::setScreenDpi(float dpi) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // NaN, infinities, zero and negative values become 96.
    m_dpi = std::isfinite(dpi) && dpi > 0 ? dpi : kFallbackDpi;
}

void DesktopPlatform::showMessageBox(const std::string& title, const std::string& message) {
    log("[" + title + "] " + message);
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The handler is copied and called outside the lock, so it may call this object's setters
        // and getters without deadlock.
        handler = m_messageBoxHandler;
    }
    if (handler) {
        handler(title, message);
    }
}

void DesktopPlatform::log(const std::string& message) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    std::fprintf(stderr, "velorak: %s\n", message.c_str());
}

double DesktopPlatform::now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

engine::Size DesktopPlatform::windowSizeInPixels() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windowSize;
}

float DesktopPlatform::screenDpi() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dpi;
}

std::string DesktopPlatform::languageCode() {
    return SystemLocale::fromEnvironment().language;
}
