/*
 * Decides whether a URL may leave the program, hands it to an external opener, and shortens URLs
 * for the log. A request passes through the filter first, then goes to the stored launcher as a
 * two-element argument list, by default one that spawns a process. The filter and the log form use
 * the same scheme test and split the authority alike. Success means only that the program started,
 * since its exit status is discarded.
 */
#include "UrlOpener.h"

#include "engine/Platform.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

// POSIX leaves the declaration of this variable to the program; the spawn below passes it on as
// the child's environment.
extern char** environ;

namespace {

// Only `text` is lowered, so `prefix` must already be in lower case. The cast matters because
// tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Length of "http://" or "https://" at the start, 0 when neither.
std::size_t webSchemeLength(std::string_view url) {
    if (startsWithNoCase(url, "https://")) {
        return 8;
    }
    if (startsWithNoCase(url, "http://")) {
        return 7;
    }
    return 0;
}

} // namespace

UrlOpener::UrlOpener(std::string program) : UrlOpener(std::move(program), &spawnDetached) {}

UrlOpener::UrlOpener(std::string program, Launcher launcher)
    : m_program(std::move(program)), m_launcher(std::move(launcher)) {}

bool UrlOpener::isOpenable(std::string_view url) {
    // 4096 bytes still pass, 4097 do not.
    if (url.empty() || url.size() > kMaxUrlLength) {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces and control characters would let one text read as several; URLs carry
        // anything else percent-encoded.
        if (byte <= 0x20 || byte >= 0x7f) {
            return false;
        }
    }
    const std::size_t scheme = webSchemeLength(url);
    if (scheme == 0) {
        return false;
    }
    const std::string_view rest = url.substr(scheme);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    if (authority.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(authority.front());
    return std::isalnum(first) != 0 || first == '[';
}

std::string UrlOpener::forLog(std::string_view url) {
    const std::size_t scheme = webSchemeLength(url);
    std::string_view rest = url.substr(scheme);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string shown(url.substr(0, scheme));
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        shown += "…@";
        shown += authority.substr(at + 1);
    } else {
        shown += authority;
    }
    if (slash != std::string_view::npos) {
        shown += rest.substr(slash);
    }
    if (shown.size() < url.size() && url.find_first_of("?#") != std::string_view::npos) {
        shown += "?…";
    }
    // Whatever is left may still hold bytes a terminal would act on.
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up stay, which keeps the UTF-8 "…" markers intact.
        if (byte < 0x20 || byte == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

bool UrlOpener::open(const std::string& url) {
    if (!isOpenable(url)) {
        engine::log("openURL: refused '%s': only http and https addresses are opened",
                    forLog(url).c_str());
        return false;
    }
    // An empty launcher counts as a failed start, since calling an empty std::function would
    // throw.
    if (!m_launcher || !m_launcher({m_program, url})) {
        engine::log("openURL: could not start %s for %s", m_program.c_str(), forLog(url).c_str());
        return false;
    }
    engine::log("openURL: opening %s with %s", forLog(url).c_str(), m_program.c_str());
    return true;
}

bool UrlOpener::spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        // The pointers borrow from `argv`, which outlives the spawn call; the cast only satisfies
        // the C signature.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    // The error number comes back as the result rather than in errno, hence strerror(status)
    // below.
    const int status =
        posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (status != 0) {
        engine::log("openURL: %s: %s", argv[0].c_str(), std::strerror(status));
        return false;
    }
    // The opener usually hands the page to a browser and exits; reap it so it leaves no zombie.
    std::thread([child] {
        int ignored = 0;
        // Waits again when a signal interrupts the call; any other error ends the thread.
        while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
