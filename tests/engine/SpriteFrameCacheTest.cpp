/*
 * Checks how sprite frames get from a sheet file into the shared frame cache, and how animations
 * are built from cached frames or from numbered picture files. The fixture writes a small picture
 * and its sheet into a directory of its own and points the shared FileUtils there, so paths in the
 * tests are relative to that root. Frame, animation and texture caches are shared by the whole
 * process, so they are emptied after each test and the FileUtils settings are put back.
 */
#include "engine/SpriteFrameCache.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::Rect;
using engine::SpriteFrameCache;

// Two frames are good and two must be dropped. The picture is 32 wide, and outside.png would reach
// from x 30 to 40; garbled.png has a word where a number belongs. The good ones also vary the
// syntax: s_1.png has spaces inside its rectangle, a negative fractional offset and the rotated
// flag.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>s_0.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{10,12}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{10,12}</string>
    </dict>
    <key>s_1.png</key>
    <dict>
      <key>frame</key><string>{{10, 0}, {12, 8}}</string>
      <key>offset</key><string>{-1.5,2}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{14,10}</string>
    </dict>
    <key>outside.png</key>
    <dict>
      <key>frame</key><string>{{30,0},{10,10}}</string>
      <key>rotated</key><false/>
    </dict>
    <key>garbled.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{ten,12}}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>font_fs.png</string>
    <key>size</key><string>{32,16}</string>
  </dict>
</dict>
</plist>
)";

// Gives each test a fresh resource root holding font/font_fs.png and font/font_fs.plist, and
// undoes its changes to shared state afterwards.
class SpriteFrameCacheTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        files = engine::FileUtils::getInstance();
        // Both settings live in a shared object, so they are read before being overwritten;
        // TearDown needs the old values.
        m_savedRoot = files->getResourceRoot();
        m_savedPopup = files->isPopupNotify();
        root = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(root / "font");
        files->setResourceRoot(root.string());
        files->setPopupNotify(false);

        engine::Image picture;
        picture.width = 32;
        picture.height = 16;
        // Four bytes a pixel, all 255: 32 × 16 × 4 = 2048 bytes of opaque white. The size matters
        // more than the colour, because the sheet's frames are checked against it.
        picture.pixels.assign(32 * 16 * 4, 255);
        ASSERT_TRUE(picture.savePng((root / "font/font_fs.png").string()));
        // The temporary stream closes at the end of the statement, so the sheet is completely
        // written before a test reads it.
        std::ofstream(root / "font/font_fs.plist") << kSheet;
    }
    // The caches let go of their objects first, then the drain releases what the autorelease pool
    // still holds. The platform member outlives this method, so its directory can still be asked
    // for after it stops being the current one.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::AnimationCache::getInstance()->removeAllAnimations();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::AutoreleasePool::current().drain();
        files->setResourceRoot(m_savedRoot);
        files->setPopupNotify(m_savedPopup);
        engine::Platform::setCurrent(nullptr);
        // With an error code to fill in, remove_all reports a failed deletion there instead of
        // throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }

    engine::NullPlatform m_platform;
    engine::FileUtils* files = nullptr;
    fs::path root;
    std::string m_savedRoot;
    bool m_savedPopup = true;
};

TEST_F(SpriteFrameCacheTest, SheetFramesShareTheSheetsTexture) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("font/font_fs.plist"));
    EXPECT_EQ(cache->size(), 2u); // the frame outside the picture and the garbled one are dropped

    engine::SpriteFrame* zero = cache->spriteFrameByName("s_0.png");
    engine::SpriteFrame* one = cache->spriteFrameByName("s_1.png");
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(zero->getRect(), Rect(0, 0, 10, 12));
    EXPECT_FALSE(zero->isRotated());
    EXPECT_EQ(zero->getOriginalSize(), engine::Size(10, 12));
    // The rectangle of a rotated frame is kept as the sheet writes it, 12 × 8, with width and
    // height not swapped; turning is left to the rotated flag.
    EXPECT_EQ(one->getRect(), Rect(10, 0, 12, 8));
    EXPECT_TRUE(one->isRotated());
    EXPECT_EQ(one->getOffset(), engine::Vec2(-1.5f, 2));
    EXPECT_EQ(one->getOriginalSize(), engine::Size(14, 10));
    ASSERT_NE(zero->getTexture(), nullptr);
    EXPECT_EQ(zero->getTexture(), one->getTexture());
    // The sheet names only font_fs.png. The key shows that the name is resolved against the
    // sheet's own folder.
    EXPECT_EQ(zero->getTexture(),
              engine::TextureCache::getInstance()->textureForKey("font/font_fs.png"));

    // Loading the sheet again keeps the frames already handed out.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("font/font_fs.plist"));
    EXPECT_EQ(cache->spriteFrameByName("s_0.png"), zero);

    cache->removeSpriteFramesFromFile("font/font_fs.plist");
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(SpriteFrameCacheTest, UnknownFramesAreLoggedOnceAndBrokenSheetsRefused) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->spriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("nope.png"), nullptr);
    // Two failed lookups of the same name leave one line. The platform is new for each test, so
    // this also shows that the setup logged nothing.
    EXPECT_EQ(m_platform.logLines().size(), 1u);

    // The empty frames dictionary is not what gets this sheet refused: the same file loads further
    // down once the caller names a picture that exists.
    std::ofstream(root / "font/nopicture.plist")
        << "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>"
           "textureFileName</key><string>missing.png</string></dict></dict></plist>";
    std::ofstream(root / "font/noframes.plist") << "<plist><dict/></plist>";
    // Three ways to fail: a picture that cannot be found, a sheet without a frames entry, and no
    // sheet at all.
    EXPECT_FALSE(cache->addSpriteFramesWithFile("font/nopicture.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("font/noframes.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("font/absent.plist"));
    // The picture may also be named by the caller.
    EXPECT_TRUE(cache->addSpriteFramesWithFile("font/nopicture.plist", "font/font_fs.png"));
}

TEST_F(SpriteFrameCacheTest, AnimationsFromWholePictureFrames) {
    // The ride's explosion is a run of whole pictures cached as frames under their names.
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("font/font_fs.png");
    ASSERT_NE(texture, nullptr);
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        char name[64];
        // Pads the number to four digits, so i = 2 gives explode/explode0002.png, the name looked
        // up near the end.
        std::snprintf(name, sizeof name, "%s%04d.png", "explode/explode", i);
        engine::SpriteFrame* frame =
            engine::SpriteFrame::create(texture, Rect({0, 0}, texture->getContentSize()));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        frames.push_back(SpriteFrameCache::getInstance()->spriteFrameByName(name));
    }
    // A null entry, such as a failed lookup would give, must be skipped: three frames remain, and
    // 3 × 0.05 s makes the 0.15 s checked below.
    frames.push_back(nullptr);
    engine::AnimationCache* animations = engine::AnimationCache::getInstance();
    animations->addAnimation(engine::Animation::create(frames, 0.05f), "explode/explode");
    // Drops the pool's references, so what is read from here on lives only because the caches and
    // the animation hold it.
    engine::AutoreleasePool::current().drain();

    engine::Animation* explode = animations->animationByName("explode/explode");
    ASSERT_NE(explode, nullptr);
    EXPECT_EQ(explode->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(explode->getDuration(), 0.15f);
    EXPECT_EQ(explode->getFrames()[2],
              SpriteFrameCache::getInstance()->spriteFrameByName("explode/explode0002.png"));
    // No original size was passed to create, so it falls back to the size of the rectangle, here
    // the whole picture.
    EXPECT_EQ(explode->getFrames()[0]->getOriginalSize(), engine::Size(32, 16));

    animations->removeAnimationByName("explode/explode");
    EXPECT_EQ(animations->animationByName("explode/explode"), nullptr);
}

} // namespace

TEST_F(SpriteFrameCacheTest, AnimationsFromSeparatePictureFilesCountUpOrDown) {
    // Pictures 1 … 3 of widths 10, 20, 30; number 4 is missing.
    for (int i = 1; i <= 3; ++i) {
        engine::Image picture;
        picture.width = 10 * i;
        // A different width for each picture lets the order of the finished frames be read from
        // their widths alone.
        picture.height = 8;
        picture.pixels.assign(std::size_t(picture.width * 8 * 4), 255);
        ASSERT_TRUE(picture.savePng((root / ("spin" + std::to_string(i) + ".png")).string()));
    }
    struct Case {
        const char* name;
        int first, last;
        std::vector<float> widths; // frame widths in order
    };
    // A first number above the last counts down, so 3 to 1 gives widths 30, 20, 10. A gap is
    // passed over: 1 to 4 without picture 4 still gives three frames.
    const std::vector<Case> cases = {
        {"counting down", 3, 1, {30, 20, 10}},
        {"counting up past a missing picture", 1, 4, {10, 20, 30}},
        {"one picture", 2, 2, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Animation* animation =
            engine::Animation::createWithImageFormat("spin%d.png", c.first, c.last, 0.08f);
        ASSERT_NE(animation, nullptr);
        std::vector<float> widths;
        for (engine::SpriteFrame* frame : animation->getFrames()) {
            widths.push_back(frame->getRect().size.width);
        }
        EXPECT_EQ(widths, c.widths);
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.08f);
    }
    // When not one picture of the range exists, the result is null rather than an empty animation,
    // so callers have to check it.
    EXPECT_EQ(engine::Animation::createWithImageFormat("none%d.png", 1, 3, 0.1f), nullptr);
}
