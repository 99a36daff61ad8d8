/*
 * Lets command-line tools find, check, read and write files and the standard streams, reporting a
 * failure through the return value and a short phrase rather than an exception. The filesystem
 * queries take a std::error_code, so one that fails reads as a negative answer. Phrases leave out
 * the path that was asked about, which the caller prints in front. The checks look at the disk
 * only at the moment of the call, so opening a file afterwards can still fail.
 */
#include "ToolFiles.h"

#include "engine/FileUtils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// A path on disk wins over a resource of the same name.
std::optional<std::string> ToolFiles::resolve(const std::string& file) {
    if (file.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        return absolute(file);
    }
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    // The looked-up path is tested again, so a directory or a name that leads nowhere gives
    // nullopt.
    if (!path.empty() && fs::is_regular_file(path, error)) {
        return path;
    }
    return std::nullopt;
}

std::string ToolFiles::unresolved(const std::string& file) {
    std::error_code error;
    if (file.empty() || !fs::exists(file, error)) {
        return "no such file or resource";
    }
    // The fallback phrase serves a path in which readProblem finds nothing wrong.
    return readProblem(file).value_or("cannot be read");
}

std::optional<std::string> ToolFiles::readProblem(const std::string& path) {
    std::error_code error;
    // One status serves the three tests below, so they agree with each other; it follows symbolic
    // links.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        return std::string("no such file");
    }
    if (fs::is_directory(status)) {
        return std::string("is a directory, not a file");
    }
    if (!fs::is_regular_file(status)) {
        return std::string("is not a regular file");
    }
    if (::access(path.c_str(), R_OK) != 0) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    return std::nullopt;
}

bool ToolFiles::readFile(const std::string& path, std::string& text, std::string& error) {
    if (const std::optional<std::string> problem = readProblem(path)) {
        error = *problem;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    // An empty file sets the fail bit on contents, not on in, so it still reads as an empty text.
    contents << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot be read";
        return false;
    }
    text = contents.str();
    return true;
}

bool ToolFiles::writeFile(const std::string& path, std::string_view text, std::string& error) {
    std::error_code status;
    if (fs::is_directory(path, status)) {
        error = "is a directory, not a file";
        return false;
    }
    // Truncation happens on opening: if the write fails later, the old contents are already gone.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show only in the test after it.
    out.close();
    if (!out) {
        error = "cannot be written completely";
        return false;
    }
    return true;
}

std::optional<std::string> ToolFiles::writeProblem(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return std::string("is a directory, not a file");
    }
    // A bare "out.png" has no parent path; made absolute first, its parent is the working
    // directory.
    const fs::path parent = fs::path(absolute(path)).parent_path();
    if (!fs::is_directory(parent, error)) {
        return "its directory " + parent.string() + " does not exist";
    }
    const bool exists = fs::exists(path, error);
    // An existing file needs write permission itself, a new one needs it on its directory.
    if (::access(exists ? path.c_str() : parent.c_str(), W_OK) != 0) {
        return std::string("cannot be written: ") + std::strerror(errno);
    }
    return std::nullopt;
}

std::optional<std::string> ToolFiles::prepareDirectory(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        return std::string("is not a directory");
    }
    if (!fs::exists(status)) {
        fs::create_directories(path, error);
        if (error) {
            return "cannot be made: " + error.message();
        }
    }
    // Creating entries in a directory takes search permission as well as write permission.
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        return std::string("cannot be written: ") + std::strerror(errno);
    }
    return std::nullopt;
}

std::string ToolFiles::absolute(const std::string& path) {
    std::error_code error;
    const fs::path made = fs::absolute(path, error);
    // Dots are removed by text alone: "a/../b.png" in /w becomes "/w/b.png".
    return error ? path : made.lexically_normal().string();
}

bool ToolFiles::readStandardInput(std::string& data, std::string& error) {
    char buffer[65536];
    std::size_t count = 0;
    // Data is appended to what the caller passed in. fread gives 0 at the end and on error alike,
    // so ferror decides afterwards.
    while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        data.append(buffer, count);
    }
    if (std::ferror(stdin) != 0) {
        error = std::string("cannot read standard input: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ToolFiles::writeStandardOutput(std::string_view data, std::string& error) {
    // Without the flush, a failure could stay hidden in the buffer.
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() ||
        std::fflush(stdout) != 0) {
        error = std::string("cannot write the output: ") + std::strerror(errno);
        return false;
    }
    return true;
}
