/*
 * Turns ride scripts from text into lists of throttle and lean changes and back, and thins out
 * such lists. Text from a file goes through the parser, which stops at the first bad row, puts the
 * script's name and the row number in the error and returns no lines at all. The controls header
 * is looked up before the rows are read and decides whether the stricter key rules apply.
 * Formatting writes that header back, so a key script stays one after a round trip.
 */
#include "InputScript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

/// Frames beyond any ride the tools run (about six hours).
constexpr long kLastFrame = 1000000000L;
/// Lean of a held lean key, g.
constexpr double kKeyLean = 0.3;

} // namespace

std::optional<std::vector<InputLine>> InputScript::read(const std::string& path,
                                                        std::string& error) {
    // Binary mode leaves any carriage return at the end of a row; the field parsing takes it as
    // white space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

std::optional<std::vector<InputLine>>
InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    std::vector<InputLine> lines;
    const bool keys = headerValue(text, "controls") == "keys";
    std::istringstream in(text);
    std::string row;
    for (int number = 1; std::getline(in, row); ++number) {
        // Cutting at the first '#' also allows a remark after the values, as in "60 1 0.3 # jump".
        if (const std::size_t hash = row.find('#'); hash != std::string::npos) {
            row.erase(hash);
        }
        std::istringstream fields(row);
        std::string first;
        // Blank and comment-only rows are skipped but still counted, so the number in an error
        // matches the row in an editor.
        if (!(fields >> first)) {
            continue;
        }
        InputLine line;
        char* end = nullptr;
        const long frame = std::strtol(first.c_str(), &end, 10);
        std::string rest;
        // The frame must be used up to its last character ("12x" fails), and the read into `rest`
        // must fail, or there is a fourth field.
        const bool parsed =
            *end == '\0' && (fields >> line.throttle >> line.lean) && !(fields >> rest);
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (!parsed) {
            error = where + "expected \"FRAME THROTTLE LEAN\"";
            return std::nullopt;
        }
        // An overflowing frame is caught here too, because strtol then returns the largest or
        // smallest long. The upper limit also makes the cast to int below lossless.
        if (frame < 0 || frame > kLastFrame) {
            error = where + "frame out of range";
            return std::nullopt;
        }
        line.frame = static_cast<int>(frame);
        // Equal frames pass here, but the hold check below refuses them in a key script.
        if (!lines.empty() && line.frame < lines.back().frame) {
            error = where + "frames must not go down";
            return std::nullopt;
        }
        if (line.throttle < 0 || line.throttle > 2) {
            error = where + "throttle must be 0, 1 or 2";
            return std::nullopt;
        }
        if (!std::isfinite(line.lean)) {
            error = where + "lean must be a number";
            return std::nullopt;
        }
        line.keys = keys;
        // The constant is narrowed to float before comparing: a parsed "0.3" is the float nearest
        // 0.3, which differs from the double.
        if (keys && line.lean != 0 && std::fabs(line.lean) != static_cast<float>(kKeyLean)) {
            error = where + "a key script leans -0.3, 0 or 0.3";
            return std::nullopt;
        }
        // After a line at frame 10, one at 15 is refused and one at 16 accepted.
        if (keys && !lines.empty() && line.frame - lines.back().frame < kKeyHoldFrames) {
            error = where + "a key script holds each line for at least " +
                    std::to_string(kKeyHoldFrames) + " frames";
            return std::nullopt;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string InputScript::format(const std::vector<InputLine>& lines,
                                const std::vector<std::string>& header) {
    std::string text;
    // The first line's flag speaks for the whole script, so a list should not mix key and tilt
    // lines.
    if (!lines.empty() && lines.front().keys) {
        text += "# controls: keys\n";
    }
    for (const std::string& line : header) {
        text += "# " + line + "\n";
    }
    char row[160];
    // The nine-digit row is the fallback. For the float nearest 0.1 it would read 0.100000001, but
    // one digit, "0.1", already reads back as the same float and replaces it.
    for (const InputLine& line : lines) {
        // %.9g gives every float back exactly; short values stay short ("0.1", "-0.3").
        std::snprintf(row, sizeof row, "%d %d %.9g\n", line.frame, line.throttle,
                      static_cast<double>(line.lean));
        // Prefer the shortest text that still reads back as the same float.
        for (int digits = 1; digits < 9; ++digits) {
            char shorter[32];
            std::snprintf(shorter, sizeof shorter, "%.*g", digits, static_cast<double>(line.lean));
            if (std::strtof(shorter, nullptr) == line.lean) {
                std::snprintf(row, sizeof row, "%d %d %s\n", line.frame, line.throttle, shorter);
                break;
            }
        }
        text += row;
    }
    return text;
}

std::string InputScript::headerValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string row;
    const std::string prefix = "# " + key + ":";
    while (std::getline(in, row)) {
        // The key must open the row exactly as "# key:", with case and the single space counting;
        // the first such row wins, wherever it stands in the text.
        if (row.compare(0, prefix.size(), prefix) == 0) {
            std::string value = row.substr(prefix.size());
            const std::size_t first = value.find_first_not_of(" \t");
            const std::size_t last = value.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string()
                                              : value.substr(first, last - first + 1);
        }
    }
    return {};
}

std::vector<InputLine> InputScript::compact(const std::vector<InputLine>& lines) {
    std::vector<InputLine> out;
    InputLine held; // before the first line: throttle 0, lean 0
    bool first = true;
    for (const InputLine& line : lines) {
        // `held` follows the last line kept, so throttle 1 at frames 0 and 10 and throttle 0 at
        // 20, all with the same lean, come out as frames 0 and 20. The first line stays even if it
        // equals the resting state, so a non-empty script never becomes empty.
        if (!out.empty() && out.back().frame == line.frame) {
            out.back() = line; // a later line of the same frame wins
        } else if (first || line.throttle != held.throttle || line.lean != held.lean) {
            out.push_back(line);
        }
        held = out.empty() ? held : out.back();
        first = false;
    }
    return out;
}
