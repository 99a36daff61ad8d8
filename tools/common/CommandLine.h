#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Inclusive range of a whole-number argument.
struct NumberRange {
    long long min;
    long long max;
};

/// The command line of a tool: its options, each checked as it is read, and the words that are
/// not options. Every failure is one line on standard error, "TOOL: what is wrong", and a
/// non-zero exit status; `--help` (or `-h`) prints the tool's help on standard output.
///
///     CommandLine args("velorak-x", kHelp);
///     args.number("--scene", {0, 3}, &scene);
///     args.text("--record", &record);
///     if (const std::optional<int> status = args.parse(argc, argv)) {
///         return *status;
///     }
///
/// Options may come before, between or after the words; "--" ends the options. An option's
/// value is the next argument; an empty one, or one that starts with "--", counts as missing.
class CommandLine {
public:
    /// Exit status of bad usage.
    static constexpr int kExitUsage = 2;

    /// A command line for `tool` (the name its messages start with), with its help text.
    CommandLine(std::string tool, std::string help);

    /// An option without a value: `*target` becomes true when it is given.
    void flag(std::string name, bool* target, std::string alias = {});
    /// An option with a text value.
    void text(std::string name, std::string* target, std::string alias = {});
    /// An option naming a directory that must exist.
    void directory(std::string name, std::string* target);
    /// An option with a whole number in `range` (decimal, no spaces).
    void number(std::string name, NumberRange range, int* target);
    void number(std::string name, NumberRange range, std::optional<int>* target);

    /// The tool takes options only: any other argument is bad usage.
    void optionsOnly() { m_optionsOnly = true; }

    /// Reads the arguments. An exit status when the tool is to stop now: 0 after the help was
    /// printed, kExitUsage after a bad argument was reported. nullopt when it is to run.
    std::optional<int> parse(int argc, const char* const* argv);

    /// The arguments that are not options, in order.
    const std::vector<std::string>& words() const { return m_words; }
    /// The option (by its name) was given.
    bool given(std::string_view name) const;

    /// Prints "TOOL: message" on standard error and returns `status`.
    int fail(std::string_view message, int status) const;
    /// Reports bad usage, pointing at --help, and returns kExitUsage.
    int usageError(std::string_view message) const;
    /// Prints the help text on `out`.
    void printHelp(std::FILE* out) const;
    /// The tool's name.
    const std::string& tool() const { return m_tool; }

    /// `text` as a whole number in `range`: decimal digits with an optional sign, nothing else.
    static std::optional<long long> parseInteger(std::string_view text, NumberRange range);
    /// How a number option's range reads in messages: "a whole number from 1 to 8".
    static std::string describe(NumberRange range);

private:
    enum class Kind { Flag, Text, Directory, Number, OptionalNumber };
    struct Option {
        std::string name;
        std::string alias;
        Kind kind;
        void* target;
        NumberRange range{0, 0};
    };

    const Option* find(std::string_view name) const;

    std::string m_tool;
    std::string m_help;
    std::vector<Option> m_options;
    std::vector<std::string> m_words;
    std::vector<std::string> m_given;
    bool m_optionsOnly = false;
};
