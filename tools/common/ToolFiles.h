#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Files as the tools take them from their command line, each check giving the reason it failed
/// as a short phrase for the tool's one-line message ("no such file", "is a directory", ...).
class ToolFiles {
public:
    /// A file named on the command line: the path as typed when such a regular file exists
    /// (made absolute), else a resource name looked up in the engine's resource root. nullopt
    /// when it is neither.
    static std::optional<std::string> resolve(const std::string& file);
    /// Why `resolve` found nothing for `file`: "no such file or resource", or what is wrong with
    /// the path that is there ("is a directory, not a file", ...).
    static std::string unresolved(const std::string& file);

    /// Why `path` cannot be read as a regular file; nullopt when it can.
    static std::optional<std::string> readProblem(const std::string& path);
    /// The whole file into `text`; false with the reason in `error`.
    static bool readFile(const std::string& path, std::string& text, std::string& error);
    /// Replaces the file by `text`; false with the reason in `error`.
    static bool writeFile(const std::string& path, std::string_view text, std::string& error);

    /// Why a file cannot be written at `path` (a directory is there, its directory is missing
    /// or not writable); nullopt when it can be. Nothing is written.
    static std::optional<std::string> writeProblem(const std::string& path);

    /// A directory the tool is to write into: one that exists, or is made. nullopt when it is
    /// ready, else why it is not ("is not a directory", "cannot be made: ...", "cannot be
    /// written").
    static std::optional<std::string> prepareDirectory(const std::string& path);
    /// `path` made absolute against the working directory (and kept as typed when it cannot be).
    static std::string absolute(const std::string& path);

    /// All of standard input into `data`; false with the reason in `error` on a read error.
    static bool readStandardInput(std::string& data, std::string& error);
    /// Writes `data` to standard output and flushes it; false with the reason in `error`.
    static bool writeStandardOutput(std::string_view data, std::string& error);
};
