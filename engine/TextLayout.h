#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Where the lines of a label sit across its box.
enum class TextHAlignment : std::uint8_t { Left, Center, Right };
/// Where the block of lines sits up and down its box.
enum class TextVAlignment : std::uint8_t { Top, Center, Bottom };

/// One character of UTF-8 text.
struct Utf8Char {
    std::size_t begin = 0;  ///< byte offset in the text
    std::size_t length = 0; ///< bytes
    char32_t codepoint = 0; ///< U+FFFD for a broken sequence
};

/// Decodes UTF-8 leniently: a byte that does not start a valid sequence (a stray continuation
/// byte, a truncated or overlong sequence, a surrogate, a value above U+10FFFF) becomes one
/// U+FFFD character of one byte, and decoding goes on with the next byte.
std::vector<Utf8Char> decodeUtf8(const std::string& text);

/// True for Chinese, Japanese and Korean characters (ideographs, kana, hangul, CJK punctuation
/// and full-width forms): lines may break between any two of them.
bool isCJKCodepoint(char32_t codepoint);
/// True when the text has at least one CJK character.
bool containsCJK(const std::string& text);
/// True for punctuation that must not start a line (closing brackets, commas, full stops…).
bool isClosingPunctuation(char32_t codepoint);

/// Width of a run of text in pixels, as the font draws it.
using TextMeasure = std::function<int(const std::string& text)>;

/// Splits text into lines: at each "\n", and, when maxWidth > 0, greedily wherever the next
/// character would make the line wider than maxWidth pixels. A line breaks at a space (spaces
/// at the break are dropped), between two CJK characters or next to one, but never before
/// closing punctuation; a word longer than a whole line is cut where it overflows. Every line
/// holds at least one character, so a box narrower than one character still makes progress.
std::vector<std::string> wrapText(const std::string& text, int maxWidth,
                                  const TextMeasure& measure);

/// Left edge in pixels of a line `lineWidth` wide in a box `boxWidth` wide.
int alignedLineLeft(int boxWidth, int lineWidth, TextHAlignment alignment);
/// Top edge in pixels of a block `blockHeight` high in a box `boxHeight` high (y grows down).
int alignedBlockTop(int boxHeight, int blockHeight, TextVAlignment alignment);

} // namespace engine
