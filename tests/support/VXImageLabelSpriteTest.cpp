/*
 * Tests labels that draw text as a row of sprites, one for each character mapped to a picture. The
 * fixture fills the shared frame cache with glyphs of known size, and the tests set a label's file
 * type, alignment and spacing, set its text, then compare glyph positions and measured size with
 * worked numbers. The last test covers a variant that keeps its sprites when the text does not
 * change. The platform must be current before the texture is made and until the cached frames are
 * removed.
 */
#include "VXImageLabelSprite.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class VXImageLabelSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        // Digits 20 × 30 and a narrow 8 × 36 colon-like glyph "c".
        Image image;
        image.width = 64;
        image.height = 64;
        // Four bytes for each of the 64 × 64 pixels, all 255. Only the frame rectangles matter to
        // the layout, so digits can share one area.
        image.pixels.assign(64 * 64 * 4, 255);
        Texture2D* texture = Texture2D::createWithImage(std::move(image), "glyphs");
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        for (int digit = 0; digit <= 9; ++digit) {
            cache->addSpriteFrame(
                SpriteFrame::create(texture, Rect(0, 0, 20, 30), false, Vec2(), Size(20, 30)),
                "d" + std::to_string(digit));
        }
        cache->addSpriteFrame(
            SpriteFrame::create(texture, Rect(20, 0, 8, 36), false, Vec2(), Size(8, 36)), "colon");
    }
    void TearDown() override {
        // The shared cache outlives a test, so the frames are removed here, and autoreleased
        // objects are drained while the platform is still set.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AutoreleasePool::current().drain();
        Platform::setCurrent(nullptr);
    }
    static VXImageLabelSprite* digitsLabel() {
        VXImageLabelSprite* label = VXImageLabelSprite::node();
        for (int digit = 0; digit <= 9; ++digit) {
            label->mapTextWithImageName(std::to_string(digit), "d" + std::to_string(digit));
        }
        // "a" and "xyz" are deliberately left unmapped for the cases on characters without a
        // picture.
        label->mapTextWithImageName("c", "colon");
        return label;
    }
    // Collects glyph x positions in text order, so a whole layout can be compared at once.
    static std::vector<float> xs(const VXImageLabelSprite& label) {
        std::vector<float> result;
        for (const Sprite* glyph : label.getGlyphs()) {
            result.push_back(glyph->getPositionX());
        }
        return result;
    }

    NullPlatform m_platform; // a directory of its own: tests run side by side
};

TEST_F(VXImageLabelSpriteTest, LayoutTable) {
    struct Case {
        const char* text;
        float space;
        int alignment;
        std::vector<float> x;
        float totalWidth;
        float maxHeight;
    };
    // A glyph's x is the alignment's start plus index * (own width + space). The start is 0 for
    // left, minus half the total for centre and minus the total for right. "100" with space 2
    // totals 3 * 20 + 2 * 2 = 64, so right alignment gives -64, -42, -20. In "1c2" with space 1,
    // the narrow glyph is at 1 * (8 + 1) = 9 and the last at 2 * (20 + 1) = 42.
    const std::vector<Case> cases = {
        {"100", 2, kVXImageLabelSpriteTextAlignmentRight, {-64, -42, -20}, 64, 30},
        {"100", 2, kVXImageLabelSpriteTextAlignmentCenter, {-32, -10, 12}, 64, 30},
        {"100", 2, kVXImageLabelSpriteTextAlignmentLeft, {0, 22, 44}, 64, 30},
        // Characters without a picture are left out: the 3 is glyph 2.
        {"12a3", 0, kVXImageLabelSpriteTextAlignmentLeft, {0, 20, 40}, 60, 30},
        // Each glyph at its own width times its index: a narrow glyph moves up to its index.
        {"1c2", 1, kVXImageLabelSpriteTextAlignmentLeft, {0, 9, 42}, 50, 36},
        {"7", 5, kVXImageLabelSpriteTextAlignmentCenter, {-10}, 20, 30},
        {"", 3, kVXImageLabelSpriteTextAlignmentLeft, {}, 0, 0},
        {"xyz", 3, kVXImageLabelSpriteTextAlignmentLeft, {}, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RefPtr<VXImageLabelSprite> label(digitsLabel());
        // The settings come before the text, so that setText lays the glyphs out with them.
        label->setFileType(kVXImageLabelSpriteFileTypeFrame);
        label->setAlignment(c.alignment);
        label->setSpace(c.space);
        label->setText(c.text);
        EXPECT_EQ(xs(*label), c.x);
        EXPECT_FLOAT_EQ(label->getTotalWidth(), c.totalWidth);
        EXPECT_FLOAT_EQ(label->getMaxHeight(), c.maxHeight);
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
        // The glyphs are the label's only children, one for each expected position.
        EXPECT_EQ(label->getChildrenCount(), c.x.size());
    }
}

TEST_F(VXImageLabelSpriteTest, ShortTextsDropTheSpaceAndColourReachesEveryGlyph) {
    RefPtr<VXImageLabelSprite> label(digitsLabel());
    label->setTextWithSpace("5", 4, kVXImageLabelSpriteFileTypeFrame,
                            kVXImageLabelSpriteTextAlignmentLeft);
    // A single character has no gap to fill, so the 4 passed in is stored as 0. The later "55"
    // confirms it: the second glyph is at 20, not 24.
    EXPECT_FLOAT_EQ(label->getSpace(), 0);
    // File type and alignment of setTextWithSpace were for that layout only.
    EXPECT_EQ(label->getFileType(), kVXImageLabelSpriteFileTypeImage);
    label->setFileType(kVXImageLabelSpriteFileTypeFrame);
    label->setAlignment(kVXImageLabelSpriteTextAlignmentLeft);
    label->setText("55");
    EXPECT_EQ(xs(*label), (std::vector<float>{0, 20}));
    label->setColor(Color3B{10, 20, 30});
    label->setOpacity(100);
    // The colour and opacity were set while "55" was showing; the new text must carry them over to
    // its glyphs too.
    label->setText("555");
    for (const Sprite* glyph : label->getGlyphs()) {
        EXPECT_EQ(glyph->getColor(), (Color3B{10, 20, 30}));
        EXPECT_EQ(glyph->getOpacity(), 100);
    }
    // File type 0 reads image files: none of these names is one, so nothing shows.
    label->setFileType(kVXImageLabelSpriteFileTypeImage);
    label->setText("12");
    EXPECT_TRUE(label->getGlyphs().empty());
}

TEST_F(VXImageLabelSpriteTest, FormatedLabelSkipsTheRebuildForTheSameText) {
    RefPtr<VXImageLabelSpriteFormated> label(VXImageLabelSpriteFormated::create(
        kVXImageLabelSpriteFileTypeFrame, kVXImageLabelSpriteTextAlignmentCenter, 0, 0));
    for (int digit = 0; digit <= 9; ++digit) {
        label->mapTextWithImageName(std::to_string(digit), "d" + std::to_string(digit));
    }
    label->setText("42");
    // Must stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(label->getGlyphs().size(), 2u);
    // The address serves as the sprite's identity: if it is unchanged after setText, the glyphs
    // were not rebuilt. It is compared but never dereferenced.
    const Sprite* first = label->getGlyphs().front();
    label->setText("42");
    EXPECT_EQ(label->getGlyphs().front(), first);
    label->displayString("42");
    EXPECT_EQ(label->getGlyphs().front(), first);
    label->setText("43");
    EXPECT_EQ(label->getText(), "43");
    // Two digits total 40, so centring starts them at -20.
    EXPECT_EQ(xs(*label), (std::vector<float>{-20, 0}));
    EXPECT_EQ(label->getMaxLength(), 0u);
    EXPECT_EQ(label->getRemainder(), 0u);
}

} // namespace
