/*
 * Writes small pictures into a temporary resource folder and loads them back, directly through
 * Image and through the shared TextureCache. The cache turns a name into a full path, hands out
 * one texture for each path or key, and gives null for what it cannot read. A texture knows its
 * size as soon as it is added, while its pixels are decoded when the image is first asked for.
 * Lifetime matters throughout: the cache, the autorelease pool and explicit retains each keep a
 * texture alive, so the tests drain the pool before they check what the cache throws away.
 */
#include "engine/TextureCache.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Image;
using engine::TextureCache;

// A 3 × 2 picture: opaque red, half-transparent green, fully transparent, then white, black and
// a quarter-opaque blue; stored premultiplied.
Image samplePicture() {
    // Four bytes per pixel in the order red, green, blue, alpha, row by row: 3 × 2 × 4 = 24
    // values. Premultiplied means that a colour channel does not exceed its alpha, so full green
    // at alpha 128 is stored as 128 and full blue at alpha 64 as 64.
    Image image;
    image.width = 3;
    image.height = 2;
    image.pixels = {255, 0,   0,   255, 0, 128, 0, 128, 0, 0, 0,  0,
                    255, 255, 255, 255, 0, 0,   0, 255, 0, 0, 64, 64};
    return image;
}

// Points the shared FileUtils at a resource folder under the platform's writable directory and
// puts its old settings back afterwards. FileUtils and TextureCache are singletons, so what one
// test left in them would reach the next.
class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        files = engine::FileUtils::getInstance();
        m_savedRoot = files->getResourceRoot();
        m_savedPopup = files->isPopupNotify();
        root = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(root / "scene");
        files->setResourceRoot(root.string());
        files->setPopupNotify(false);
    }
    void TearDown() override {
        // The cache lets go of its textures first and the pool then drops its references, both
        // while the platform is still installed.
        TextureCache::getInstance()->removeAllTextures();
        engine::AutoreleasePool::current().drain();
        files->setResourceRoot(m_savedRoot);
        files->setPopupNotify(m_savedPopup);
        engine::Platform::setCurrent(nullptr);
        // With an error code remove_all reports a failure there instead of throwing, so a
        // directory that cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }

    engine::NullPlatform m_platform;
    engine::FileUtils* files = nullptr;
    fs::path root;
    std::string m_savedRoot;
    bool m_savedPopup = true;
};

TEST_F(TextureCacheTest, PngRoundTripKeepsPremultipliedPixels) {
    const Image picture = samplePicture();
    const std::string path = (root / "scene/sample.png").string();
    ASSERT_TRUE(picture.savePng(path));
    const Image loaded = Image::load(path);
    ASSERT_EQ(loaded.width, 3);
    ASSERT_EQ(loaded.height, 2);
    ASSERT_EQ(loaded.pixels.size(), picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Un-premultiplying and premultiplying again may move a channel by one step.
        EXPECT_NEAR(loaded.pixels[i], picture.pixels[i], 1) << "byte " << i;
    }
    EXPECT_TRUE(Image().empty());
    // A picture without pixels is refused with false rather than written as an empty file.
    EXPECT_FALSE(Image().savePng(path));
}

TEST_F(TextureCacheTest, TexturesAreLoadedOnceByFullPathWithTheirSizes) {
    ASSERT_TRUE(samplePicture().savePng((root / "scene/scene0_road.png").string()));
    TextureCache* cache = TextureCache::getInstance();
    engine::Texture2D* road = cache->addImage("scene/scene0_road.png");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->getPixelsWide(), 3);
    EXPECT_EQ(road->getPixelsHigh(), 2);
    EXPECT_EQ(road->getContentSize(), engine::Size(3, 2));
    EXPECT_EQ(road->getPath(), (root / "scene/scene0_road.png").string());
    // The relative name and the full path lead to the same entry, so the very same pointer comes
    // back and no second texture is made.
    EXPECT_EQ(cache->addImage(road->getPath()), road);
    EXPECT_EQ(cache->addImage("scene/scene0_road.png"), road);
    EXPECT_EQ(cache->textureForKey("scene/scene0_road.png"), road);

    // Only the cache holds it once the frame's pool has drained.
    engine::AutoreleasePool::current().drain();
    // Copied while the texture is alive: the second removal may free it, and the path is still
    // needed for the lookup after that.
    const std::string path = road->getPath();
    road->retain(); // a sprite using it
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey(path), road);
    road->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey(path), nullptr);
}

TEST_F(TextureCacheTest, MissingOrUndecodablePicturesGiveNullAndALogLine) {
    std::ofstream(root / "scene/broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    std::ofstream(root / "scene/empty.jpg", std::ios::binary) << "";
    TextureCache* cache = TextureCache::getInstance();
    for (const char* name : {"scene/missing.png", "scene/broken.png", "scene/empty.jpg", ""}) {
        // Cleared for each name, so that a line logged for an earlier picture cannot satisfy the
        // check for this one.
        m_platform.clearRecords();
        EXPECT_EQ(cache->addImage(name), nullptr) << name;
        // The empty name must give null too, but no log line is demanded for it.
        if (*name != '\0') {
            EXPECT_FALSE(m_platform.logLines().empty()) << name;
        }
    }
    // Failures leave no entry behind.
    EXPECT_EQ(cache->size(), 0u);
}

// The null renderer with pixels: what a window or an offscreen picture draws through.
class PixelRenderer : public engine::NullRenderer {
public:
    // Tells the engine that pictures will really be drawn, while the drawing calls themselves
    // remain those of NullRenderer.
    bool drawsPixels() const override { return true; }
};

TEST_F(TextureCacheTest, PicturesAreSizedFromTheirHeaderAndDecodedAheadOnlyWhenDrawn) {
    const std::string png = (root / "scene/sample.png").string();
    ASSERT_TRUE(samplePicture().savePng(png));
    const fs::path jpeg = fs::path(VELORAK_SOURCE_DIR) / "tests/engine/pictures/red-5x3.jpg";
    // A valid header over broken pixel data.
    std::string bytes;
    {
        std::ifstream in(png, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A PNG starts with an 8-byte signature and a 25-byte header chunk that holds the size.
    // Cutting at 40 therefore keeps the 3 × 2 size readable and loses the pixel data.
    std::ofstream(root / "scene/cut.png", std::ios::binary) << bytes.substr(0, 40);
    const std::string cut = (root / "scene/cut.png").string();
    // A JPEG whose frame header comes after 80 KB of metadata (two APP1 segments).
    std::string jpegBytes;
    {
        std::ifstream in(jpeg, std::ios::binary);
        jpegBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr std::size_t kSegmentBytes = 40000;
    // The two length bytes are big-endian and count themselves as well as the payload: 40000 + 2 =
    // 40002, which is 0x9C then 0x42. The field has 16 bits, so one segment could not hold 80 KB.
    const std::string segment = std::string("\xFF\xE1") + char((kSegmentBytes + 2) >> 8) +
                                char((kSegmentBytes + 2) & 0xFF) + std::string(kSegmentBytes, 'x');
    const std::string longJpeg = (root / "scene/long.jpg").string();
    // The segments go in right after the first two bytes, the start-of-image marker, and the rest
    // of the JPEG follows unchanged.
    std::ofstream(longJpeg, std::ios::binary)
        << jpegBytes.substr(0, 2) + segment + segment + jpegBytes.substr(2);

    PixelRenderer pixels;
    struct Case {
        const char* name;
        std::string path;
        engine::Renderer* renderer; // nullptr: the built-in null renderer
        int width, height;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {"png, nothing drawn", png, nullptr, 3, 2, true},
        {"jpeg, nothing drawn", jpeg.string(), nullptr, 5, 3, true},
        {"png, drawn: decoded ahead", png, &pixels, 3, 2, true},
        {"jpeg, drawn: decoded ahead", jpeg.string(), &pixels, 5, 3, true},
        {"jpeg after long metadata, drawn", longJpeg, &pixels, 5, 3, true},
        {"cut png, nothing drawn: sized, empty when asked", cut, nullptr, 3, 2, false},
        {"cut png, drawn: sized, empty when drawn", cut, &pixels, 3, 2, false},
    };
    TextureCache* cache = TextureCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen before the picture is added, so that the load already runs under this case's
        // renderer.
        engine::Renderer::setCurrent(c.renderer);
        m_platform.clearRecords();
        engine::Texture2D* texture = cache->addImage(c.path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getContentSize(), engine::Size(float(c.width), float(c.height)));
        EXPECT_FALSE(texture->isDecoded()); // given its pixels when first drawn
        // Asking for the image is what triggers the decoding. A failed attempt also counts as
        // decoded: the cut picture leaves an empty image and a log line, while its size stays as
        // the header gave it.
        const Image& image = texture->getImage();
        EXPECT_TRUE(texture->isDecoded());
        EXPECT_EQ(image.empty(), !c.decodes);
        if (c.decodes) {
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(image.pixels.size(), std::size_t(c.width * c.height * 4));
        } else {
            EXPECT_FALSE(m_platform.logLines().empty());
        }
        // Several cases share a path. Without this the later one would get the earlier, already
        // decoded texture, and the isDecoded check above would fail.
        cache->removeAllTextures();
    }
    // The pixel renderer is a local of this test, so the global pointer must not outlive it.
    engine::Renderer::setCurrent(nullptr);
}

TEST_F(TextureCacheTest, InMemoryPicturesAreCachedUnderTheirKey) {
    TextureCache* cache = TextureCache::getInstance();
    engine::Texture2D* made = cache->addImage(samplePicture(), "generated:shadow");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPixelsWide(), 3);
    // A known key is answered from the cache before the new picture matters, so even an empty one
    // returns the first texture. Under a new key the empty picture gives null.
    EXPECT_EQ(cache->addImage(Image(), "generated:shadow"), made);
    EXPECT_EQ(cache->addImage(Image(), "generated:other"), nullptr);
    cache->removeTextureForKey("generated:shadow");
    EXPECT_EQ(cache->textureForKey("generated:shadow"), nullptr);
}

} // namespace
