#pragma once

// Runs a built program from a black-box test and collects what it printed.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velorak::test {

/// What a program run left: its exit status (-1 when it did not exit normally) and its output.
struct ProgramRun {
    int exitCode = -1;
    std::string output; ///< standard output (and standard error when merged)
    std::string errors; ///< standard error when captured
};

/// Where a run's standard error goes.
enum class ErrorStream { Discard, Capture, MergeIntoOutput };

/// Extras of a run: text for standard input and what to do with standard error.
struct ProgramOptions {
    std::string input;
    ErrorStream errors = ErrorStream::Discard;
};

/// One shell word holding exactly the text.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

namespace detail {
inline std::string temporaryFile(const std::string& contents) {
    std::string path = "/tmp/velorak-run-XXXXXX";
    const int descriptor = ::mkstemp(path.data());
    if (descriptor >= 0) {
        ::close(descriptor);
        std::ofstream(path, std::ios::binary) << contents;
    }
    return path;
}

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace detail

/// Runs `program` with `args` (each passed as one argument) and waits for it.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const ProgramOptions& options = {}) {
    std::string command = shellQuoted(program);
    for (const std::string& arg : args) {
        command += " " + shellQuoted(arg);
    }
    const std::string input = detail::temporaryFile(options.input);
    command += " < " + shellQuoted(input);
    std::string errors;
    switch (options.errors) {
    case ErrorStream::Discard:
        command += " 2>/dev/null";
        break;
    case ErrorStream::Capture:
        errors = detail::temporaryFile({});
        command += " 2> " + shellQuoted(errors);
        break;
    case ErrorStream::MergeIntoOutput:
        command += " 2>&1";
        break;
    }
    ProgramRun run;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t count = 0;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            run.output.append(buffer.data(), count);
        }
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!errors.empty()) {
        run.errors = detail::fileText(errors);
        ::unlink(errors.c_str());
    }
    ::unlink(input.c_str());
    return run;
}

} // namespace velorak::test
