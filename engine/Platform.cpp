/*
 * Keeps the pointer to the platform in use and sends printf-style log calls to it. Until one is
 * installed, a built-in platform made on first need stands in. That one prepares its writable
 * directory at construction and records messages in memory.
 */
#include "engine/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
Platform* g_platform = nullptr;

Platform& builtInPlatform() {
    static NullPlatform platform;
    return platform;
}
} // namespace

Platform::~Platform() = default;

Platform& Platform::current() {
    return g_platform != nullptr ? *g_platform : builtInPlatform();
}

void Platform::setCurrent(Platform* platform) {
    g_platform = platform;
}

NullPlatform::NullPlatform(std::string writableDirectory)
    : m_writableDirectory(std::move(writableDirectory)) {
    if (m_writableDirectory.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velorak-XXXXXX").string();
        // mkdtemp fills in the six X characters in place, so it needs the string's own buffer.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_writableDirectory = pattern;
        } else {
            m_writableDirectory = std::filesystem::temp_directory_path().string();
        }
    }
    if (m_writableDirectory.back() != '/') {
        m_writableDirectory += '/';
    }
    // With an error_code the call reports failure without throwing.
    std::error_code ignored;
    std::filesystem::create_directories(m_writableDirectory, ignored);
}

void NullPlatform::showMessageBox(const std::string& title, const std::string& message) {
    m_messageBoxes.push_back({title, message});
    // A box titled "Save" with message "Done" also logs "[Save] Done".
    m_logLines.push_back("[" + title + "] " + message);
}

void NullPlatform::log(const std::string& message) {
    m_logLines.push_back(message);
}

void log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters plus the terminating null.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Platform::current().log(buffer);
}

} // namespace engine
