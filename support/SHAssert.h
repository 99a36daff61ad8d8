#pragma once

#include <functional>
#include <string>

namespace SHSupports {

/// The game's assertion box. A failed check is reported as "FILE function:FUNC line:N" in a
/// message box titled "Assert error", and then the caller goes on: a broken precondition is
/// shown to the tester, never a crash for the player.
class SHAssert {
public:
    /// Receives the formatted text of a failed check.
    using Handler = std::function<void(const std::string& text)>;

    /// Reports a failed check at a source location through the current handler.
    static void fail(const char* file, const char* function, int line);
    /// Same, with what went wrong in words on a line of its own below the location.
    static void fail(const char* file, const char* function, int line, const std::string& detail);
    /// Reports when condition is false; returns condition so a caller can stop right after the
    /// check: `if (!SH_ASSERT(node)) return;`.
    static bool check(bool condition, const char* file, const char* function, int line) {
        // Inline: checks sit in code run every frame; only a failure makes a call.
        if (!condition) [[unlikely]] {
            fail(file, function, line);
        }
        return condition;
    }
    /// The text of a failed check: "%s function:%s line:%d".
    static std::string format(const char* file, const char* function, int line);

    /// Replaces the handler (tests, tools); an empty handler restores the message box.
    static void setHandler(Handler handler);
    /// The built-in handler: a message box through the current platform.
    static void showMessageBox(const std::string& text);
};

} // namespace SHSupports

/// Checks a precondition: reports a failure in the assertion box and evaluates to the result.
#define SH_ASSERT(condition)                                                                       \
    ::SHSupports::SHAssert::check(static_cast<bool>(condition), __FILE__, __func__, __LINE__)
