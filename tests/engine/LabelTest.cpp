/*
 * Checks Label's layout and drawing against SDL_ttf itself. Reference opens the same font file at
 * the same size and measures strings, which gives the expected widths, heights and line breaks;
 * inkOf reads the label's texture to find where the glyphs landed. The tests go from plain sizes
 * through wrapping, shrinking and alignment to tinting and the fallback for unknown fonts. The
 * expectations hold where the DejaVu fonts, and a CJK font with \"wqy\" in its file name, are
 * installed.
 */
#include "engine/Label.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

// The cases below expect \"Helvetica\" to resolve to this file and \"Helvetica-Bold\" to the bold
// one, so the labels and the Reference measure with the same font.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The same font straight from SDL_ttf, to check the label against.
class Reference {
public:
    explicit Reference(const std::string& path, int size) {
        // SDL_ttf must be initialised before a font is opened. The destructor closes the font but
        // leaves the library running, as labels may still be using it.
        if (TTF_WasInit() == 0) {
            TTF_Init();
        }
        m_font = TTF_OpenFont(path.c_str(), size);
    }
    ~Reference() {
        if (m_font != nullptr) {
            TTF_CloseFont(m_font);
        }
    }
    bool ok() const { return m_font != nullptr; }
    // Measures the text as a single line in whole pixels, without wrapping. The font must have
    // been opened, which ok() tells.
    Size size(const std::string& text) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(m_font, text.c_str(), &w, &h);
        return {float(w), float(h)};
    }
    int lineSkip() const { return TTF_FontLineSkip(m_font); }
    int height() const { return TTF_FontHeight(m_font); }

private:
    TTF_Font* m_font = nullptr;
};

// Columns and rows of a label's texture that have any ink.
struct Ink {
    // Pixel positions in the image, both ends included, with rows counted from the top; -1 means
    // no ink was found.
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink inkOf(const Label* label) {
    Ink ink;
    const Texture2D* texture = label->getTexture();
    if (texture == nullptr) {
        return ink;
    }
    const Image& image = texture->getImage();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixels[(std::size_t(y) * image.width + x) * 4 + 3] == 0) {
                continue;
            }
            // The minimum needs the test for -1, because min() would otherwise keep -1 for good.
            // The maximum can start from -1 as it is.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? y : std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

using LabelTest = EngineTest;

TEST_F(LabelTest, UnboxedSizesAreTheFontsOwnMetrics) {
    struct Case {
        std::string text;
        std::string fontName;
        int size;
        const std::string& file;
    };
    const std::vector<Case> cases = {
        {"Touch To Start!", "Helvetica-Bold", 20, kSansBold},
        {"x3", "Helvetica", 12, kSans},
        {"00:00", "Helvetica-Bold", 11, kSansBold},
        {"Wide  spaced   text", "Helvetica", 17, kSans},
        {"", "Helvetica-Bold", 18, kSansBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reference font(c.file, c.size);
        ASSERT_TRUE(font.ok());
        Label* label = Label::create(c.text, c.fontName, float(c.size));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontFile(), c.file);
        // An empty text has no width but still takes up the height of one line.
        const Size expected = c.text.empty() ? Size(0, float(font.height())) : font.size(c.text);
        EXPECT_EQ(label->getContentSize(), expected);
        if (!c.text.empty()) {
            ASSERT_NE(label->getTexture(), nullptr);
            EXPECT_EQ(label->getTexture()->getPixelsWide(), int(expected.width));
        }
    }

    // Several lines: the widest line by one font height plus a line skip per further line;
    // a new text lays the label out again.
    Reference font(kSans, 16);
    Label* label = Label::create("one", "Helvetica", 16);
    label->setString("a\nlonger line\nmid");
    EXPECT_EQ(label->getContentSize(),
              Size(font.size("longer line").width, float(2 * font.lineSkip() + font.height())));
    EXPECT_EQ(label->getLines(), (std::vector<std::string>{"a", "longer line", "mid"}));
    label->setFontSize(32);
    // Twice the size should give about twice the width; 1.8 leaves room for glyph widths that are
    // rounded to whole pixels.
    EXPECT_GT(label->getContentSize().width, font.size("longer line").width * 1.8f);
}

TEST_F(LabelTest, BoxedTextWrapsGreedilyInsideTheBox) {
    const std::string text = "Ask your friends for lives or wait until the next one arrives";
    Reference font(kSansBold, 16);
    Label* label = Label::create(text, "Helvetica-Bold", 16, Size(150, 100), TextHAlignment::Left,
                                 TextVAlignment::Top);
    EXPECT_EQ(label->getContentSize(), Size(150, 100));
    const std::vector<std::string>& lines = label->getLines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_LE(font.size(lines[i]).width, 150);
        EXPECT_NE(lines[i].front(), ' ');
        EXPECT_NE(lines[i].back(), ' ');
        // Greedy: the next line's first word would not have fitted.
        if (i + 1 < lines.size()) {
            // If the next line is a single word, find() returns npos and substr() takes the whole
            // line.
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(font.size(lines[i] + " " + next).width, 150);
        }
        // A line break replaces one space, so joining with single spaces must restore the text.
        // This catches lost or doubled words, and works because the text has no double spaces.
        joined += (i ? " " : "") + lines[i];
    }
    EXPECT_EQ(joined, text);

    // Box width only: the height is the text's. A word longer than the box is cut.
    label->setDimensions(Size(150, 0));
    // The width is still 150, so the breaks and the line count are those checked above. Height is
    // one line skip for each line but the last, plus one font height.
    EXPECT_EQ(label->getContentSize().height,
              float((lines.size() - 1) * font.lineSkip() + font.height()));
    label->setString("Supercalifragilisticexpialidocious");
    ASSERT_GT(label->getLines().size(), 1u);
    for (const std::string& line : label->getLines()) {
        EXPECT_LE(font.size(line).width, 150);
    }

    // Chinese wraps between characters and is drawn with the CJK font.
    Label* chinese =
        Label::create("向好友索要生命或者等待下一条生命恢复", "Helvetica-Bold", 16, Size(100, 0));
    EXPECT_TRUE(Label::containsCJK(chinese->getString()));
    // The font follows from the characters in the text, although the label was asked for
    // Helvetica-Bold.
    EXPECT_NE(chinese->getFontFile().find("wqy"), std::string::npos);
    EXPECT_GT(chinese->getLines().size(), 1u);
    EXPECT_FALSE(Label::containsCJK("Touch To Start!"));
}

TEST_F(LabelTest, ShrinkToFitLowersTheSizeUntilTheTextFitsItsBox) {
    struct Case {
        std::string text;
        Size box;
        // 0 sets no limit on the lines, leaving the box height as the bound.
        std::size_t maxLines;
        float smallest;
        bool fits;
        bool shrinks;
    };
    const std::vector<Case> cases = {
        {"Super Bike", Size(120, 25), 1, 9, true, false},      // fits as it is
        {"Super Power Bike", Size(120, 25), 1, 9, true, true}, // one line, smaller
        {"A bike with super power that hardly takes damage", Size(120, 60), 0, 9, true, true},
        {"A bike with super power that hardly takes damage", Size(60, 20), 0, 9, false, true},
        {"几乎撞不坏的超能摩托", Size(120, 25), 1, 9, true, true},
        {"", Size(120, 25), 1, 9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(int(c.box.width)) + "x" +
                     std::to_string(int(c.box.height)));
        Label* label = Label::create(c.text, "Helvetica-Bold", 13, c.box);
        // The result tells whether the text fits in the end. The long text in the 60 by 20 box is
        // still made smaller but does not fit even at the lower limit, so it returns false with a
        // size below 13 and not below 9.
        EXPECT_EQ(label->shrinkToFit(c.smallest, c.maxLines), c.fits);
        EXPECT_EQ(label->getFontSize() < 13, c.shrinks) << label->getFontSize();
        EXPECT_GE(label->getFontSize(), c.smallest);
        EXPECT_EQ(label->getContentSize(), c.box); // the box stays
        if (c.fits) {
            EXPECT_LE(label->getTextSize().height, c.box.height);
            EXPECT_LE(label->getTextSize().width, c.box.width);
            if (c.maxLines > 0) {
                EXPECT_LE(label->getLines().size(), c.maxLines);
            }
            if (c.shrinks) { // the largest size that fits: a point more does not
                Label* larger =
                    Label::create(c.text, "Helvetica-Bold", label->getFontSize() + 1, c.box);
                // The lower limit equals the label's own size, so there is no room to shrink and
                // the result tells whether that one size fits. It must not, or the first label was
                // made smaller than necessary.
                EXPECT_FALSE(larger->shrinkToFit(label->getFontSize() + 1, c.maxLines));
            }
        }
    }
}

TEST_F(LabelTest, AlignmentPlacesTheInkInTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        const char* title;
    };
    const std::vector<Case> cases = {
        {TextHAlignment::Left, TextVAlignment::Top, "left top"},
        {TextHAlignment::Center, TextVAlignment::Center, "centre centre"},
        {TextHAlignment::Right, TextVAlignment::Bottom, "right bottom"},
    };
    Reference font(kSansBold, 14);
    const Size text = font.size("Me");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Label* label = Label::create("Me", "Helvetica-Bold", 14, Size(170, 50), c.h, c.v);
        const Ink ink = inkOf(label);
        // Ink stays at -1 for a label without texture or visible pixels. In the left top case the
        // bounds below start at -1, so a blank label would meet them all without this check.
        ASSERT_GE(ink.left, 0);
        // The ink lies inside the text's own box, which the alignment places in the label's.
        const float boxLeft = c.h == TextHAlignment::Left    ? 0
                              : c.h == TextHAlignment::Right ? 170 - text.width
                                                             : (170 - text.width) / 2;
        const float boxTop = c.v == TextVAlignment::Top      ? 0
                             : c.v == TextVAlignment::Bottom ? 50 - text.height
                                                             : (50 - text.height) / 2;
        // One pixel of slack on each side covers fractional positions: a text 25 wide, centred in
        // 170, would start at 72.5, which int() cuts to 72.
        EXPECT_GE(ink.left, int(boxLeft) - 1);
        EXPECT_LE(ink.right, int(boxLeft + text.width) + 1);
        EXPECT_GE(ink.top, int(boxTop) - 1);
        EXPECT_LE(ink.bottom, int(boxTop + text.height) + 1);
    }
}

TEST_F(LabelTest, ColourAndOpacityTintTheWhiteText) {
    Label* label = Label::create("Full", "Helvetica-Bold", 12);
    label->setColor({255, 240, 85});
    label->setOpacity(128);
    const Quad quad = label->localQuad();
    // Premultiplied vertex colour over white, premultiplied text.
    EXPECT_EQ(quad.tl.color, (Color4B{128, 120, 42, 128}));
    const Image& image = label->getTexture()->getImage();
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        ASSERT_EQ(image.pixels[i], image.pixels[i + 3]); // white, premultiplied: r == a
    }
    // The quad drawn is as wide as the content size, so the texture is not stretched away from the
    // layout.
    EXPECT_EQ(quad.tr.position.x - quad.tl.position.x, label->getContentSize().width);
}

TEST_F(LabelTest, UnknownFontsFallBackToDejaVuWithAMessage) {
    Label* label = Label::create("Settings", "Marker Felt", 18);
    EXPECT_EQ(label->getFontFile(), kSans);
    // A name that is a path to a font file takes the same fallback as an unknown family name.
    Label* fileFont = Label::create("Settings", "fonts/missing.ttf", 18);
    EXPECT_EQ(fileFont->getFontFile(), kSans);
    bool reported = false;
    for (const std::string& line : m_platform.logLines()) {
        // Once a line with the name is found the flag stays set, whatever other messages the log
        // holds.
        reported = reported || line.find("Marker Felt") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}

} // namespace
