/*
 * Reads a tool's arguments against a table of registered options and writes each value straight
 * into the variable the tool supplied. Options have to be registered before parsing, and their
 * targets must still exist then. Parsing goes from left to right and ends at the first error or
 * help request, so targets set by earlier arguments keep their new values even when it fails.
 * Errors all leave through one function that prints a single line and hands back the exit status.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

CommandLine::CommandLine(std::string tool, std::string help)
    : m_tool(std::move(tool)), m_help(std::move(help)) {}

// The target is stored as an untyped pointer, and `Kind` is the only record of its real type. Each
// registering method must therefore pair the kind with the matching pointer, or the casts in
// `parse` write through the wrong type.
void CommandLine::flag(std::string name, bool* target, std::string alias) {
    m_options.push_back({std::move(name), std::move(alias), Kind::Flag, target});
}

void CommandLine::text(std::string name, std::string* target, std::string alias) {
    m_options.push_back({std::move(name), std::move(alias), Kind::Text, target});
}

void CommandLine::directory(std::string name, std::string* target) {
    m_options.push_back({std::move(name), {}, Kind::Directory, target});
}

void CommandLine::number(std::string name, NumberRange range, int* target) {
    m_options.push_back({std::move(name), {}, Kind::Number, target, range});
}

// The optional is left untouched unless the option is given, so a tool can tell "not given" from
// any number in the range.
void CommandLine::number(std::string name, NumberRange range, std::optional<int>* target) {
    m_options.push_back({std::move(name), {}, Kind::OptionalNumber, target, range});
}

// The result points into `m_options`, so registering another option may invalidate it. If two
// options share a name, the one registered first is found.
const CommandLine::Option* CommandLine::find(std::string_view name) const {
    for (const Option& option : m_options) {
        if (option.name == name || (!option.alias.empty() && option.alias == name)) {
            return &option;
        }
    }
    return nullptr;
}

// Compares with registered names only: an option given by its alias is recorded under its main
// name, and asking for the alias returns false.
bool CommandLine::given(std::string_view name) const {
    return std::find(m_given.begin(), m_given.end(), name) != m_given.end();
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv) {
    bool optionsEnded = false;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        // A lone "-" counts as a word. A word such as "-5" would be looked up as an option unless
        // "--" came before it.
        const bool looksLikeOption = argument.size() > 1 && argument[0] == '-';
        if (optionsEnded || !looksLikeOption) {
            if (m_optionsOnly) {
                return usageError("unexpected argument \"" + argument + "\"");
            }
            m_words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Help wins over whatever follows it, but an error in an earlier argument is reported
        // first.
        if (argument == "--help" || argument == "-h") {
            printHelp(stdout);
            return 0;
        }
        // The whole argument is looked up, so "--scene=3" is an unknown option; the value has to
        // be an argument of its own.
        const Option* option = find(argument);
        if (option == nullptr) {
            return usageError("unknown option " + argument);
        }
        m_given.push_back(option->name);
        if (option->kind == Kind::Flag) {
            *static_cast<bool*>(option->target) = true;
            continue;
        }
        // Only a double dash marks a missing value. A single one is let through, so that "-5" can
        // reach a number option whose range allows it.
        const bool hasValue = at + 1 < argc && argv[at + 1][0] != '\0' &&
                              std::string_view(argv[at + 1]).substr(0, 2) != "--";
        if (!hasValue) {
            return usageError(argument + " needs a value");
        }
        // Moving `at` on consumes the value, so the loop does not read it again as a word or an
        // option.
        const std::string value = argv[++at];
        if (option->kind == Kind::Directory) {
            // Passing an error code keeps the file system calls from throwing; a path that cannot
            // be examined is reported as an error like the others.
            std::error_code error;
            if (!std::filesystem::is_directory(value, error)) {
                return usageError(argument + " " + value + ": " +
                                  (std::filesystem::exists(value, error) ? "not a directory"
                                                                         : "no such directory"));
            }
        }
        if (option->kind == Kind::Text || option->kind == Kind::Directory) {
            *static_cast<std::string*>(option->target) = value;
            continue;
        }
        // The check is done in long long and the result then cast to int, so a registered range
        // must itself fit in an int. When an option is repeated, the last value stays.
        const std::optional<long long> number = parseInteger(value, option->range);
        if (!number) {
            return usageError(argument + " takes " + describe(option->range) + ", not \"" + value +
                              "\"");
        }
        if (option->kind == Kind::Number) {
            *static_cast<int*>(option->target) = static_cast<int>(*number);
        } else {
            *static_cast<std::optional<int>*>(option->target) = static_cast<int>(*number);
        }
    }
    return std::nullopt;
}

int CommandLine::fail(std::string_view message, int status) const {
    std::string line = m_tool + ": ";
    // One line, whatever the message carries (a file name with a line break in it, say).
    for (const char c : message) {
        line += c == '\n' || c == '\r' ? ' ' : c;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    return status;
}

// For a tool named "x" this prints, for example, "x: unknown option --foo (x --help shows the
// usage)".
int CommandLine::usageError(std::string_view message) const {
    return fail(std::string(message) + " (" + m_tool + " --help shows the usage)", kExitUsage);
}

void CommandLine::printHelp(std::FILE* out) const {
    std::fputs(m_help.c_str(), out);
}

std::optional<long long> CommandLine::parseInteger(std::string_view text, NumberRange range) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    // Refuses an empty text, a lone sign and more than 18 digits, leading zeros included. Eighteen
    // nines still fit in a long long, so neither the sum below nor its negation can overflow.
    if (at == text.size() || text.size() - at > 18) {
        return std::nullopt;
    }
    long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (text[at] - '0');
    }
    // The check above guarantees at least one character, so `text[0]` exists. For "-12" the
    // magnitude grows from 1 to 12 and is negated here, before the range is applied.
    const long long number = text[0] == '-' ? -magnitude : magnitude;
    if (number < range.min || number > range.max) {
        return std::nullopt;
    }
    return number;
}

std::string CommandLine::describe(NumberRange range) {
    return "a whole number from " + std::to_string(range.min) + " to " + std::to_string(range.max);
}
