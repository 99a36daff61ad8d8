/*
 * Tests how pictures on disk become cached sprite frames and how the animation table turns
 * numbered pictures into named animations. The pictures are written by the test itself, with sizes
 * chosen so that a frame can be recognised by its rectangle. They have to exist before the loading
 * call. The engine's caches outlive a single test and are emptied after each one.
 */
#include "CNAnimation.h"

#include "GameTestFixture.h"

#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

class CNAnimationTest : public GameTest {
protected:
    // Leftover entries would be found by name in the next test, which writes its own pictures.
    // Animations go first, then frames, then textures, from user to used, and the pool is drained
    // before the base fixture takes its parts down.
    void TearDown() override {
        engine::AnimationCache::getInstance()->removeAllAnimations();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::AutoreleasePool::current().drain();
        GameTest::TearDown();
    }

    // Writes a plain PNG and creates its directory if needed. The name is appended directly to
    // m_resourceRoot, so that root has to end in a separator.
    void writePicture(const std::string& name, int width, int height) const {
        std::filesystem::create_directories(
            std::filesystem::path(m_resourceRoot + name).parent_path());
        engine::Image image;
        image.width = width;
        image.height = height;
        // Four bytes per pixel: a 40 by 24 picture takes 3840.
        image.pixels.assign(std::size_t(width * height * 4), 128);
        // A failure here returns from this helper but not from the calling test, which goes on.
        ASSERT_TRUE(image.savePng(m_resourceRoot + name));
    }
};

// A second request must return the same frame, found under the picture's path. A missing file
// gives null instead of an empty frame.
TEST_F(CNAnimationTest, SpriteFramesCoverTheWholePictureAndAreCachedOnce) {
    writePicture("moto/cover.png", 40, 24);
    engine::SpriteFrame* frame = CNAddSpriteFrameToCache("moto/cover.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), engine::Rect(0, 0, 40, 24));
    EXPECT_EQ(frame->getOriginalSize(), engine::Size(40, 24));
    EXPECT_FALSE(frame->isRotated());
    EXPECT_EQ(CNAddSpriteFrameToCache("moto/cover.png"), frame);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->spriteFrameByName("moto/cover.png"), frame);
    EXPECT_EQ(CNAddSpriteFrameToCache("moto/missing.png"), nullptr);
}

TEST_F(CNAnimationTest, TheTableBuildsNamedAnimationsFromNumberedPictures) {
    ASSERT_STREQ(g_mxAnimations[0].name, "explode/explode");
    EXPECT_EQ(g_mxAnimations[0].frames, 28);
    EXPECT_FLOAT_EQ(g_mxAnimations[0].delayPerFrame, 0.06f);
    ASSERT_STREQ(g_mxAnimations[1].name, "upload/upload");
    EXPECT_EQ(g_mxAnimations[1].frames, 8);
    EXPECT_FLOAT_EQ(g_mxAnimations[1].delayPerFrame, 0.12f);
    // A null name marks the end of the table, so new animations belong before it.
    EXPECT_EQ(g_mxAnimations[2].name, nullptr);

    // Every explosion picture, and only half of the upload ones.
    for (int i = 0; i < 28; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "explode/explode%04d.png", i);
        // Each picture is one unit wider than the one before, from 8 to 35, which makes the frame
        // order visible below.
        writePicture(name, 8 + i, 8);
    }
    // Two of the eight pictures named by the table, with a gap between them. Missing numbers are
    // skipped, so the animation gets two frames and keeps its delay per frame.
    writePicture("upload/upload0000.png", 8, 8);
    writePicture("upload/upload0003.png", 8, 8);
    CNLoadAnimation();

    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    engine::Animation* explode = cache->animationByName("explode/explode");
    ASSERT_NE(explode, nullptr);
    ASSERT_EQ(explode->getFrames().size(), 28u);
    EXPECT_FLOAT_EQ(explode->getDelayPerUnit(), 0.06f);
    // In picture order: explode0000.png first, explode0027.png last.
    EXPECT_EQ(explode->getFrames().front()->getRect().size.width, 8);
    EXPECT_EQ(explode->getFrames().back()->getRect().size.width, 8 + 27);
    engine::Animation* upload = cache->animationByName("upload/upload");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->getFrames().size(), 2u);
    EXPECT_FLOAT_EQ(upload->getDelayPerUnit(), 0.12f);
}

} // namespace
