#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Opens web pages in the desktop's browser. Only http and https URLs are handed on, and only to
/// the desktop's opener program started directly (no shell), so a URL from the server cannot
/// run anything or open local files. Everything else is refused and logged.
class UrlOpener {
public:
    /// Starts a program with these arguments (argv[0] is the program, looked up on PATH) without
    /// waiting for it; false when it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// The program that opens URLs on a freedesktop.org desktop.
    static constexpr const char* kDefaultProgram = "xdg-open";
    /// Longest URL handed on, in bytes.
    static constexpr std::size_t kMaxUrlLength = 4096;

    /// Opens with `program` through `spawnDetached`.
    explicit UrlOpener(std::string program = kDefaultProgram);
    /// Opens with `program` through `launcher` (tests record the calls).
    UrlOpener(std::string program, Launcher launcher);

    /// Hands `url` to the opener when `isOpenable`; false when refused or the opener could not
    /// be started. Both are logged.
    bool open(const std::string& url);

    /// True for an absolute http or https URL with a host, of printable ASCII without spaces.
    static bool isOpenable(std::string_view url);
    /// The URL without user information, query and fragment, for logs: those parts may carry
    /// tokens.
    static std::string forLog(std::string_view url);
    /// posix_spawnp of argv with the process's environment; a helper thread reaps the child.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    std::string m_program;
    Launcher m_launcher;
};
