#pragma once

#include <optional>
#include <string>
#include <vector>

/// One line of an input script: from race frame `frame` on, the thumb holds `throttle` and the
/// phone is tilted by `lean`, until the next line.
struct InputLine {
    /// Race frame the line takes effect on (0 = the first started frame).
    int frame = 0;
    /// 0 no finger (coast), 1 a finger on the right half (accelerate), 2 on the left (brake).
    int throttle = 0;
    /// Accelerometer x reading, in g (positive pushes the nose down; the bike uses ±0.3). In a
    /// key script: the lean key held, −0.3 (left), 0 (none) or 0.3 (right), whose reading eases
    /// there as the desktop's keys make it.
    float lean = 0;
    /// The line is a key press of a desktop player (see `lean`).
    bool keys = false;

    bool operator==(const InputLine&) const = default;
};

/// Input scripts: plain text, one "FRAME THROTTLE LEAN" line per change, '#' starts a comment.
/// A script with the header comment "# controls: keys" is played on a desktop keyboard: its
/// leans are the lean keys (−0.3, 0, 0.3), and each line is held for at least `kKeyHoldFrames`.
class InputScript {
public:
    /// Shortest hold of one line of a key script, frames (100 ms).
    static constexpr int kKeyHoldFrames = 6;

    /// Reads a script file; on failure `error` says which line is wrong and why.
    [[nodiscard]] static std::optional<std::vector<InputLine>> read(const std::string& path,
                                                                    std::string& error);
    /// Parses script text; `name` prefixes the messages.
    [[nodiscard]] static std::optional<std::vector<InputLine>>
    parse(const std::string& text, const std::string& name, std::string& error);
    /// The text of a script: `header` lines first (as comments), then one line per change.
    /// Leans are written so that reading them back gives the same float.
    static std::string format(const std::vector<InputLine>& lines,
                              const std::vector<std::string>& header = {});
    /// The value of a "# key: value" header comment, empty when the script has none.
    static std::string headerValue(const std::string& text, const std::string& key);
    /// Drops lines that change nothing (same throttle and lean as the line before them).
    static std::vector<InputLine> compact(const std::vector<InputLine>& lines);
};
