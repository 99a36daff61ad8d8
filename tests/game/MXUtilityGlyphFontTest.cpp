/*
 * Checks the labels that a set of font functions return: which sprite frame stands for each
 * character, where the glyphs sit for a given alignment and space, and how tall the label is. A
 * table of cases runs through one loop that makes the label, sets space and text, and compares
 * glyph by glyph. A second test covers a label whose sheet cannot be found.
 */
#include "DialogTestFixture.h"

#include "MXUtility.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {

using Factory = VXImageLabelSpriteFormated* (*)(int, int, unsigned, unsigned);

class MXUtilityGlyphFontTest : public DialogTest {};

// Glyph positions from the shipped sheets' frame sizes (every font is fixed-width: digits and
// extra characters share one frame size per sheet).
TEST_F(MXUtilityGlyphFontTest, FontTextAlignmentAndSpaceGiveTheGlyphPositions) {
    struct Case {
        const char* font;
        Factory factory;
        const char* text;
        int alignment;
        float space;
        std::vector<const char*> frames; // frame shown by each glyph
        std::vector<float> x;
        float height;
    };
    // Alignment 0 starts at x = 0; alignment 1 centres the text on it. Space goes between glyphs
    // only: "12/40" has five glyphs 12 wide and four gaps of 1, 64 in all, so it starts at -32 and
    // steps by 13. The single "4" stays at -10 whatever its space.
    const std::vector<Case> cases = {
        {"font_life_num", &MXUtility::font_life_num, "x3", 0, 0, {"x.png", "3.png"}, {0, 16}, 22},
        {"font_n_stage_3",
         &MXUtility::font_n_stage_3,
         "12",
         1,
         0,
         {"sn2_1.png", "sn2_2.png"},
         {-20, 0},
         28},
        {"font_n_stage_1", &MXUtility::font_n_stage_1, "4", 1, 3, {"sn1_4.png"}, {-10}, 28},
        {"font_n_lv",
         &MXUtility::font_n_lv,
         "1-S2",
         1,
         0,
         {"ns1.png", "nsg.png", "nss.png", "ns2.png"},
         {-32, -16, 0, 16},
         22},
        {"font_n_gk",
         &MXUtility::font_n_gk,
         "12/40",
         1,
         1,
         {"n_1.png", "n_2.png", "n_xg.png", "n_4.png", "n_0.png"},
         {-32, -19, -6, 7, 20},
         18},
        {"font_n_fs",
         &MXUtility::font_n_fs,
         "9s05",
         0,
         0,
         {"s_9.png", "s_mh.png", "s_0.png", "s_5.png"},
         {0, 12, 24, 36},
         18},
        {"font_level_num",
         &MXUtility::font_level_num,
         "2-S1",
         0,
         2,
         {"s2.png", "sg.png", "ss.png", "s1.png"},
         {0, 20, 40, 60},
         26},
        {"font_gk_number",
         &MXUtility::font_gk_number,
         "s-1",
         1,
         0,
         {"gk_s.png", "gk_dot.png", "gk_1.png"},
         {-21, -7, 7},
         20},
        // Characters outside a font are left out.
        {"font_n_fs unknown",
         &MXUtility::font_n_fs,
         "1:2",
         0,
         0,
         {"s_1.png", "s_2.png"},
         {0, 12},
         18},
    };
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        VXImageLabelSpriteFormated* label = c.factory(1, c.alignment, 0, 0);
        ASSERT_NE(label, nullptr);
        label->setSpace(c.space);
        label->setText(c.text);
        // Stops the test on a wrong count, because the loop below indexes the glyphs by the
        // expected number.
        ASSERT_EQ(label->getGlyphs().size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            engine::Sprite* glyph = label->getGlyphs()[i];
            EXPECT_TRUE(glyph->isFrameDisplayed(cache->spriteFrameByName(c.frames[i])))
                << "glyph " << i << " should show " << c.frames[i];
            EXPECT_FLOAT_EQ(glyph->getPositionX(), c.x[i]) << "glyph " << i;
            EXPECT_FLOAT_EQ(glyph->getPositionY(), 0);
        }
        EXPECT_FLOAT_EQ(label->getMaxHeight(), c.height);
    }
}

TEST_F(MXUtilityGlyphFontTest, AMissingSheetGivesALabelWithoutGlyphs) {
    engine::FileUtils::getInstance()->setResourceRoot(m_resourceRoot); // no fonts there
    VXImageLabelSpriteFormated* label = MXUtility::font_n_fs(1, 1, 0, 0);
    // The function still returns a label when the sheet is absent, and setting a text on it is
    // accepted; the characters simply produce no glyphs, as unknown ones do.
    ASSERT_NE(label, nullptr);
    label->setText("12");
    EXPECT_TRUE(label->getGlyphs().empty());
}

} // namespace
