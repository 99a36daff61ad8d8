/*
 * Formats failed checks and passes the text to one process-wide handler, or to a platform message
 * box while no handler is set. Both forms of fail end in the same path, and control then returns
 * to the code that made the check.
 */
#include "SHAssert.h"

#include "engine/Platform.h"

#include <cstdio>
#include <utility>

namespace SHSupports {

namespace {

// A static inside the function is built on first use, so a check that fails during another file's
// static initialization still finds a valid handler.
SHAssert::Handler& currentHandler() {
    static SHAssert::Handler handler;
    return handler;
}

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

std::string SHAssert::format(const char* file, const char* function, int line) {
    const char* pattern = "%s function:%s line:%d";
    // The first call only measures; the second may write one byte more than the length, as its
    // terminator lands on the string's own.
    const int length = std::snprintf(nullptr, 0, pattern, orEmpty(file), orEmpty(function), line);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, orEmpty(file), orEmpty(function), line);
    return text;
}

void SHAssert::fail(const char* file, const char* function, int line) {
    fail(file, function, line, std::string());
}

void SHAssert::fail(const char* file, const char* function, int line, const std::string& detail) {
    std::string text = format(file, function, line);
    if (!detail.empty()) {
        text += "\n" + detail;
    }
    // Copy first: a handler may replace itself while it runs.
    const Handler handler = currentHandler();
    if (handler) {
        handler(text);
    } else {
        showMessageBox(text);
    }
}

void SHAssert::setHandler(Handler handler) {
    currentHandler() = std::move(handler);
}

void SHAssert::showMessageBox(const std::string& text) {
    engine::Platform::current().showMessageBox("Assert error", text);
}

} // namespace SHSupports
