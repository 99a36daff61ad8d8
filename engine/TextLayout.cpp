/*
 * Breaks UTF-8 text into lines that fit a pixel width and works out where lines and blocks sit in
 * a box. `wrapText` splits at newlines and passes each paragraph to `wrapParagraph`, which decodes
 * it once and then works on character indices; `slice` turns these back into bytes. Widths come
 * only from the caller's measure function, so no font is known here. Nothing is kept between
 * calls.
 */
#include "engine/TextLayout.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The smallest code point each sequence length may encode; anything below is overlong.
constexpr std::array<char32_t, 5> kMinimumForLength = {0, 0, 0x80, 0x800, 0x10000};

// `from` and `to` are character indices, `to` exclusive and allowed to equal `chars.size()`. The
// bytes are copied from the source, so a broken sequence stays as it was and does not turn into
// U+FFFD.
std::string slice(const std::string& text, const std::vector<Utf8Char>& chars, std::size_t from,
                  std::size_t to) {
    if (from >= to) {
        return {};
    }
    const std::size_t begin = chars[from].begin;
    const std::size_t end = to < chars.size() ? chars[to].begin : text.size();
    return text.substr(begin, end - begin);
}

// Appends to `lines`. With 1-pixel characters and maxWidth 5, "ab cdef" first fits "ab cd" (end
// 5); the cut walks back to 3, just after the space, giving "ab" and then "cdef".
void wrapParagraph(const std::string& paragraph, int maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
    const std::vector<Utf8Char> chars = decodeUtf8(paragraph);
    const std::size_t n = chars.size();
    // A blank paragraph still yields a line, so empty lines keep their place in the label.
    if (n == 0) {
        lines.emplace_back();
        return;
    }
    // Needs 1 <= b < n, as it reads the characters on both sides. Closing punctuation is tested
    // before CJK because full-width marks count as CJK too and would otherwise allow the break.
    auto canBreakBefore = [&](std::size_t b) {
        const char32_t before = chars[b - 1].codepoint, at = chars[b].codepoint;
        if (at == U' ' || before == U' ') {
            return true;
        }
        if (isClosingPunctuation(at)) {
            return false;
        }
        return isCJKCodepoint(at) || isCJKCodepoint(before);
    };
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start + 1; // a line holds at least one character
        // The whole run is measured again for each added character, so widths need not add up
        // character by character.
        while (end < n && measure(slice(paragraph, chars, start, end + 1)) <= maxWidth) {
            ++end;
        }
        // The rest fits and is kept as it is, trailing spaces included.
        if (end == n) {
            lines.push_back(slice(paragraph, chars, start, n));
            break;
        }
        std::size_t cut = end;
        while (cut > start + 1 && !canBreakBefore(cut)) {
            --cut;
        }
        // The walk back also stops at `start + 1` when that is a proper break, so the test is
        // repeated to tell the two cases apart.
        if (cut == start + 1 && !canBreakBefore(cut)) {
            cut = end; // one word longer than the line: cut it where it overflows
        }
        std::size_t lineEnd = cut;
        // If the line is nothing but spaces, this reaches `start` and an empty line is pushed.
        while (lineEnd > start && chars[lineEnd - 1].codepoint == U' ') {
            --lineEnd;
        }
        lines.push_back(slice(paragraph, chars, start, lineEnd));
        start = cut;
        // `cut` is past `start`, so each round moves on; if only spaces remain, the loop ends
        // without another line.
        while (start < n && chars[start].codepoint == U' ') {
            ++start;
        }
    }
}

} // namespace

// The entries cover the text without gaps or overlaps, which `slice` relies on when it takes one
// character's begin as the end of the run before it.
std::vector<Utf8Char> decodeUtf8(const std::string& text) {
    std::vector<Utf8Char> chars;
    chars.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t cp = lead;
        if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            cp = lead & 0x07;
        }
        // Leads 0x80–0xBF and from 0xF8 up matched no branch above, so they still have length 1
        // and fail here.
        bool valid = length == 1 ? lead < 0x80 : i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (valid && length > 1) {
            valid = cp >= kMinimumForLength[length] && cp <= 0x10FFFF &&
                    !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        // Only one byte is consumed, so the following ones get their own chance: E4 41 gives
        // U+FFFD and then "A".
        if (!valid) {
            length = 1;
            cp = kReplacementCharacter;
        }
        chars.push_back({i, length, cp});
        i += length;
    }
    return chars;
}

// The bounds are inclusive. The ideographic space U+3000 falls in here, so lines may break around
// it, but `wrapParagraph` trims only the ASCII space.
bool isCJKCodepoint(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || // Hangul Jamo
           (cp >= 0x2E80 && cp <= 0x2FDF) || // CJK radicals
           (cp >= 0x3000 && cp <= 0x30FF) || // CJK punctuation, Hiragana, Katakana
           (cp >= 0x3100 && cp <= 0x31FF) || // Bopomofo, Hangul compatibility Jamo, Kanbun
           (cp >= 0x3200 && cp <= 0x4DBF) || // enclosed CJK, extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) || // CJK unified ideographs
           (cp >= 0xA960 && cp <= 0xA97F) || // Hangul Jamo extended A
           (cp >= 0xAC00 && cp <= 0xD7FF) || // Hangul syllables and Jamo extended B
           (cp >= 0xF900 && cp <= 0xFAFF) || // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) || // compatibility forms
           (cp >= 0xFF00 && cp <= 0xFFEF) || // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF); // extensions B and later
}

// Broken bytes decode to U+FFFD, which lies outside the CJK ranges, so they never count.
bool containsCJK(const std::string& text) {
    const std::vector<Utf8Char> chars = decodeUtf8(text);
    return std::any_of(chars.begin(), chars.end(),
                       [](const Utf8Char& c) { return isCJKCodepoint(c.codepoint); });
}

bool isClosingPunctuation(char32_t cp) {
    static constexpr char32_t kClosing[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）',
                                            U'」', U'』', U'】', U'》', U'〉', U'ー', U'…',  U',',
                                            U'.',  U'!',  U'?',  U':',  U';',  U')'};
    return std::find(std::begin(kClosing), std::end(kClosing), cp) != std::end(kClosing);
}

// There is always one line more than there are newlines when nothing wraps: "" gives one empty
// line, "a\n" gives "a" and "". Without a positive maxWidth, `measure` is not called.
std::vector<std::string> wrapText(const std::string& text, int maxWidth,
                                  const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t to = text.find('\n', from);
        const std::string paragraph =
            text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (maxWidth > 0) {
            wrapParagraph(paragraph, maxWidth, measure, lines);
        } else {
            lines.push_back(paragraph);
        }
        if (to == std::string::npos) {
            break;
        }
        from = to + 1;
    }
    return lines;
}

// A line wider than the box gets a negative left edge: 120 in 100 gives -10 centred and -20
// right-aligned.
int alignedLineLeft(int boxWidth, int lineWidth, TextHAlignment alignment) {
    switch (alignment) {
    case TextHAlignment::Center:
        return (boxWidth - lineWidth) / 2;
    case TextHAlignment::Right:
        return boxWidth - lineWidth;
    case TextHAlignment::Left:
        break;
    }
    return 0;
}

// Same arithmetic on heights: a block of 20 in a box of 50 starts at 15 centred and 30 at the
// bottom.
int alignedBlockTop(int boxHeight, int blockHeight, TextVAlignment alignment) {
    switch (alignment) {
    case TextVAlignment::Center:
        return (boxHeight - blockHeight) / 2;
    case TextVAlignment::Bottom:
        return boxHeight - blockHeight;
    case TextVAlignment::Top:
        break;
    }
    return 0;
}

} // namespace engine
