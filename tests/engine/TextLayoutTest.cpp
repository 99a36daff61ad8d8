/*
 * Drives the text helpers with tables of small inputs and compares the results exactly. Decoding
 * turns bytes into characters that carry a code point, a start and a length; the wrapping test
 * leans on it, because the width function handed to wrapText counts decoded characters. The last
 * test covers CJK detection and the arithmetic that places a line or a block in its box. No font
 * takes part in the measuring, so the expected breaks can be worked out by hand.
 */
#include "engine/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::decodeUtf8;
using engine::wrapText;

// Every character 10 pixels wide, whatever it is: the wrapping is what is tested.
int fixedWidth(const std::string& run) {
    // Counts decoded characters rather than bytes, so the three-byte 中 measures 10 and not 30, and
    // a limit of 40 means four characters in any script.
    return 10 * int(decodeUtf8(run).size());
}

TEST(TextLayoutTest, Utf8DecodesLenientlyOneReplacementPerBrokenByte) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> codepoints;
        std::vector<std::size_t> lengths;
    };
    const std::vector<Case> cases = {
        {"ascii", "Go!", {U'G', U'o', U'!'}, {1, 1, 1}},
        {"two, three and four bytes", "é中😀", {0xE9, 0x4E2D, 0x1F600}, {2, 3, 4}},
        {"stray continuation byte",
         "a\x80"
         "b",
         {U'a', 0xFFFD, U'b'},
         {1, 1, 1}},
        {"sequence cut by the end", "a\xE4\xB8", {U'a', 0xFFFD, 0xFFFD}, {1, 1, 1}},
        {"sequence cut by a new character",
         "\xE4"
         "a",
         {0xFFFD, U'a'},
         {1, 1}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}, {1, 1}},
        {"overlong three-byte nul", "\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}, {1, 1, 1}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, {1, 1, 1}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, {1, 1, 1, 1}},
        {"five-byte lead",
         "\xF8"
         "a",
         {0xFFFD, U'a'},
         {1, 1}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<engine::Utf8Char> chars = decodeUtf8(c.text);
        // Ends the test when the counts differ, since the loop below indexes the expected vectors
        // with positions in chars.
        ASSERT_EQ(chars.size(), c.codepoints.size());
        // The running sum of lengths is where the next character must begin: for é中😀 the starts
        // are 0, 2 and 5, and the sum ends at 9, the size of the text. That last equality shows
        // that the characters cover the input without a gap, broken bytes included.
        std::size_t offset = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            EXPECT_EQ(chars[i].codepoint, c.codepoints[i]) << i;
            EXPECT_EQ(chars[i].length, c.lengths[i]) << i;
            EXPECT_EQ(chars[i].begin, offset) << i;
            offset += chars[i].length;
        }
        EXPECT_EQ(offset, c.text.size());
    }
}

TEST(TextLayoutTest, WrappingBreaksAtSpacesAndCJKAndCutsOnlyWhatCannotFit) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth; // pixels; 10 per character
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no box: only new lines break", "Touch To Start!\nagain", 0, {"Touch To Start!", "again"}},
        {"fits", "Go now", 60, {"Go now"}},
        {"break at the last space, spaces dropped", "one two  three", 80, {"one two", "three"}},
        {"word longer than the line is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"narrower than one character still progresses", "abc", 5, {"a", "b", "c"}},
        {"empty paragraphs stay", "a\n\nb", 100, {"a", "", "b"}},
        {"empty text is one empty line", "", 100, {""}},
        {"any two CJK characters", "你好世界和平", 40, {"你好世界", "和平"}},
        {"closing punctuation never starts a line", "你好世界，好", 40, {"你好世", "界，好"}},
        {"a latin word breaks beside CJK", "abcd中文", 40, {"abcd", "中文"}},
        {"trailing spaces at the end stay on the last line", "ab  ", 100, {"ab  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For 你好世界，好 at 40 pixels four characters would fit, but the comma would then open the
        // next line, so the break moves back by one and 界 goes down with it.
        EXPECT_EQ(wrapText(c.text, c.maxWidth, fixedWidth), c.lines);
    }
}

TEST(TextLayoutTest, CJKDetectionAndAlignment) {
    EXPECT_TRUE(engine::containsCJK("Level 一"));
    EXPECT_TRUE(engine::containsCJK("ゲーム"));
    EXPECT_TRUE(engine::containsCJK("게임"));
    EXPECT_FALSE(engine::containsCJK("Touch To Start! é"));
    EXPECT_FALSE(engine::containsCJK("\xE4\xB8")); // a cut ideograph is no ideograph

    using engine::TextHAlignment;
    using engine::TextVAlignment;
    // Centring halves the free space: (100 - 30) / 2 = 35 across and (50 - 20) / 2 = 15 down.
    EXPECT_EQ(engine::alignedLineLeft(100, 30, TextHAlignment::Left), 0);
    EXPECT_EQ(engine::alignedLineLeft(100, 30, TextHAlignment::Center), 35);
    EXPECT_EQ(engine::alignedLineLeft(100, 30, TextHAlignment::Right), 70);
    EXPECT_EQ(engine::alignedLineLeft(20, 30, TextHAlignment::Right), -10); // cut off left
    EXPECT_EQ(engine::alignedBlockTop(50, 20, TextVAlignment::Top), 0);
    EXPECT_EQ(engine::alignedBlockTop(50, 20, TextVAlignment::Center), 15);
    EXPECT_EQ(engine::alignedBlockTop(50, 20, TextVAlignment::Bottom), 30);
}

} // namespace
