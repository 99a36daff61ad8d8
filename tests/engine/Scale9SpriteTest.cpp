/*
 * Checks how a nine-part sprite splits its box into quads when it is stretched, squeezed below its
 * caps or given no size. The fixture builds a small in-memory picture, and boxes() reduces the
 * sprite's quads to sorted rectangles that can be compared with a table. Platform and texture
 * cache are global, so TearDown undoes what SetUp put there.
 */
#include "engine/Scale9Sprite.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

// Target rectangles of the quads: (left, bottom, right, top), sorted.
std::vector<std::vector<float>> boxes(const Scale9Sprite& sprite) {
    std::vector<std::vector<float>> result;
    for (const Quad& quad : sprite.localQuads()) {
        result.push_back(
            {quad.bl.position.x, quad.bl.position.y, quad.tr.position.x, quad.tr.position.y});
    }
    // Vectors compare element by element, so rectangles sort by left edge, then by bottom. The
    // tables below therefore run column by column, and the order of localQuads does not matter.
    std::sort(result.begin(), result.end());
    return result;
}

class Scale9SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        // A 30 × 30 picture with 10-pixel caps on every side.
        Image image;
        image.width = 30;
        image.height = 30;
        image.pixels.assign(30 * 30 * 4, 255);
        Texture2D* texture = TextureCache::getInstance()->addImage(std::move(image), "nine");
        m_sprite = new InMemoryScale9Sprite(texture);
    }
    // The sprite's own reference goes first, then the cache's textures and the pool; the platform
    // pointer is cleared before m_platform is destroyed with the fixture.
    void TearDown() override {
        m_sprite->release();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::current().drain();
        Platform::setCurrent(nullptr);
    }
    // The protected constructor, for a sprite over an in-memory texture.
    class InMemoryScale9Sprite : public Scale9Sprite {
    public:
        explicit InMemoryScale9Sprite(Texture2D* texture) {
            initWithTexture(texture, Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
        }
    };

    NullPlatform m_platform; // a directory of its own: tests run side by side
    Scale9Sprite* m_sprite = nullptr;
};

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeEdgesAndMiddleStretch) {
    EXPECT_EQ(m_sprite->getContentSize(), Size(30, 30));
    // Caps stay 10 wide, so the columns break at 0, 10, 90, 100 and the rows at 0, 10, 30, 40.
    m_sprite->setPreferredSize(Size(100, 40));
    const std::vector<std::vector<float>> expected = {
        {0, 0, 10, 10},   {0, 10, 10, 30},  {0, 30, 10, 40},   {10, 0, 90, 10},   {10, 10, 90, 30},
        {10, 30, 90, 40}, {90, 0, 100, 10}, {90, 10, 100, 30}, {90, 30, 100, 40},
    };
    EXPECT_EQ(boxes(*m_sprite), expected);
    // Texture coordinates: the top-left corner quad shows the picture's top-left third.
    for (const Quad& quad : m_sprite->localQuads()) {
        // The top-left quad starts at y = 40 − 10 = 30. The comparison above fails if no quad has
        // that corner, so a loop without a match cannot go unnoticed.
        if (quad.bl.position == Vec2(0, 30)) {
            EXPECT_FLOAT_EQ(quad.tl.texCoords.x, 0);
            EXPECT_FLOAT_EQ(quad.tl.texCoords.y, 0);
            EXPECT_FLOAT_EQ(quad.br.texCoords.x, 1.0f / 3);
            EXPECT_FLOAT_EQ(quad.br.texCoords.y, 1.0f / 3);
        }
    }
}

TEST_F(Scale9SpriteTest, TooSmallForItsCapsTheCornersShareTheSpace) {
    // The side caps need 20 but only 10 is there, so each gets 5; the middle column has no width
    // and yields no quad, leaving six of nine.
    m_sprite->setPreferredSize(Size(10, 30));
    const std::vector<std::vector<float>> expected = {
        {0, 0, 5, 10},  {0, 10, 5, 20},  {0, 20, 5, 30},
        {5, 0, 10, 10}, {5, 10, 10, 20}, {5, 20, 10, 30},
    };
    EXPECT_EQ(boxes(*m_sprite), expected);
    m_sprite->setPreferredSize(Size(0, 0));
    EXPECT_TRUE(m_sprite->localQuads().empty());
}

} // namespace
