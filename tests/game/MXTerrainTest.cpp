/*
 * Builds terrains from short lists of line segments and checks the quads, physics fixtures and
 * draw calls that come out of them. Geometry tests read the terrain's quads directly. Drawing
 * tests place the terrain in a layer inside a controller, visit the controller with a renderer
 * that records the strips, and cut those strips back into quads. Scrolling and zooming are done by
 * moving and scaling the layer, so the expected numbers follow from the 480 × 320 view divided by
 * the scale. A terrain has to be built before it is placed, since placing attaches whichever one
 * the fixture currently holds.
 */
#include "MXTerrain.h"

#include "BKDataStage.h"
#include "CNPhysics.h"
#include "GameTestFixture.h"

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vec2;

// Keeps every strip the terrain submits, in order.
class RecordingRenderer : public engine::NullRenderer {
public:
    struct Strip {
        engine::Texture2D* texture;
        std::vector<engine::Vertex> vertices; // as they land on the screen
        engine::BlendFunc blend;
        std::vector<engine::Vertex> local; // as sent
        engine::AffineTransform transform;
    };
    void drawTriangleStrip(engine::Texture2D* texture, const engine::Vertex* vertices,
                           std::size_t count, engine::BlendFunc blend,
                           const engine::AffineTransform& transform) override {
        NullRenderer::drawTriangleStrip(texture, vertices, count, blend, transform);
        // Two equal copies are stored; the loop below moves only `vertices` to the screen, so
        // `local` still shows what the terrain submitted before any transform.
        strips.push_back({texture,
                          {vertices, vertices + count},
                          blend,
                          {vertices, vertices + count},
                          transform});
        for (engine::Vertex& v : strips.back().vertices) {
            v.position = transform.apply(v.position);
        }
    }
    // The quads of a strip: four vertices each, two joining vertices between them.
    static std::vector<MXTerrainQuad> quadsOf(const Strip& strip) {
        std::vector<MXTerrainQuad> quads;
        // n quads take 6n - 2 vertices, because the last one has no joining pair after it. With 10
        // vertices the loop stops at i = 0 and i = 6, and the test i + 4 <= size accepts the last
        // quad exactly.
        for (std::size_t i = 0; i + 4 <= strip.vertices.size(); i += 6) {
            quads.push_back({strip.vertices[i], strip.vertices[i + 1], strip.vertices[i + 2],
                             strip.vertices[i + 3]});
        }
        return quads;
    }
    std::vector<Strip> strips;
};

engine::RefPtr<engine::Texture2D> makeTexture(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, all 255, make an opaque white picture. The geometry tests depend on
    // its size alone, since texture coordinates are lengths divided by picture sizes.
    image.pixels.assign(std::size_t(width * height * 4), 255);
    return engine::RefPtr<engine::Texture2D>(engine::Texture2D::createWithImage(std::move(image)));
}

void expectVertex(const engine::Vertex& v, Vec2 position, Vec2 texCoords) {
    EXPECT_FLOAT_EQ(v.position.x, position.x);
    EXPECT_FLOAT_EQ(v.position.y, position.y);
    EXPECT_FLOAT_EQ(v.texCoords.x, texCoords.x);
    EXPECT_FLOAT_EQ(v.texCoords.y, texCoords.y);
    // Opaque white leaves the picture's own colours unchanged when the vertex colour is multiplied
    // in.
    EXPECT_EQ(v.color, (engine::Color4B{255, 255, 255, 255}));
}

class MXTerrainTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Director::getInstance()->reset(); // 480 × 320 design window
        m_world = CNCreatePhysicsWorld(nullptr);
    }
    void TearDown() override {
        // Objects waiting in the pool are released first, before the director is reset and the
        // texture cache emptied.
        engine::AutoreleasePool::current().drain();
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance()->removeAllTextures();
        GameTest::TearDown();
    }

    // Replaces the terrain the fixture holds, so a pointer or quad reference from an earlier call
    // must not be used afterwards. The textures go in as rail, ground, road.
    MXTerrain* build(const std::vector<CNLineTag>& lines) {
        m_terrain = MXTerrain::createWithTextures(m_world.get(), lines,
                                                  {m_rail.get(), m_ground.get(), m_road.get()});
        return m_terrain.get();
    }

    // The terrain inside a level layer inside a race controller, as the ride places it.
    void placeInRace() {
        // Both nodes start at the origin with no scale, so until a test moves them, layer
        // coordinates and screen coordinates are the same. A terrain built after this call is not
        // in the layer; it has to be placed again.
        m_controller = engine::Node::create();
        m_layer = engine::Node::create();
        m_controller->addChild(m_layer.get());
        m_layer->addChild(m_terrain.get());
    }

    std::vector<RecordingRenderer::Strip> drawFrame() {
        // A new recorder for each frame keeps strips of earlier frames out of the result, while
        // the terrain itself lives on and may reuse what it prepared for the previous frame.
        RecordingRenderer renderer;
        renderer.beginFrame({480, 320}, {});
        m_controller->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        return renderer.strips;
    }

    // Members are destroyed in reverse order, so the world, declared first, goes last: the nodes
    // and the terrain, whose body belongs to this world, are released before it.
    std::unique_ptr<b2World> m_world;
    engine::RefPtr<engine::Texture2D> m_rail = makeTexture(64, 16);
    engine::RefPtr<engine::Texture2D> m_ground = makeTexture(256, 256);
    engine::RefPtr<engine::Texture2D> m_road = makeTexture(128, 32);
    engine::RefPtr<MXTerrain> m_terrain;
    engine::RefPtr<engine::Node> m_controller;
    engine::RefPtr<engine::Node> m_layer;
};

TEST_F(MXTerrainTest, RailsAreLengthenedStripsWithARunningTextureCoordinate) {
    const MXTerrain* terrain = build(
        {{{10, 100}, {74, 100}, kCNLineKindRail}, {{74, 100}, {74 + 63, 100}, kCNLineKindRail}});
    ASSERT_EQ(terrain->getRailCount(), 2);
    const MXTerrainQuad& first = terrain->getRailQuads()[0];
    // One unit past the end, 4 units either side; u in rail widths (64 px), v 1 below, 0 above.
    expectVertex(first[0], {10, 96}, {0, 1});
    expectVertex(first[1], {75, 96}, {65.0f / 64, 1});
    expectVertex(first[2], {10, 104}, {0, 0});
    expectVertex(first[3], {75, 104}, {65.0f / 64, 0});
    // The second rail picks the picture up where the first left it (u beyond 1 repeats).
    const MXTerrainQuad& second = terrain->getRailQuads()[1];
    // The first rail is 64 long plus the extra unit, which ends it at u = 65/64. This one is 63 +
    // 1 = 64 long, exactly one picture width, and so ends at 129/64. In x the two overlap by one
    // unit, from 74 to 75.
    expectVertex(second[0], {74, 96}, {65.0f / 64, 1});
    expectVertex(second[1], {138, 96}, {129.0f / 64, 1});

    // A rail going straight up: the strip turns with it.
    const MXTerrain* up = build({{{50, 10}, {50, 42}, kCNLineKindRail}});
    const MXTerrainQuad& q = up->getRailQuads()[0];
    // The lower edge lies clockwise of the direction of travel, so for a rail going up it is on
    // the right, at x = 50 + 4. The length is 32 + 1 = 33, and u starts again at 0 because this is
    // a new terrain.
    expectVertex(q[0], {54, 10}, {0, 1});
    expectVertex(q[3], {46, 43}, {33.0f / 64, 0});
}

TEST_F(MXTerrainTest, GroundIsFilledToTheBottomAndTiledInLayerSpace) {
    struct Case {
        const char* name;
        CNLineTag line;
    };
    // The same slope given in both directions must produce the same quad, with corners in the
    // order top left, top right, bottom left, bottom right.
    const Case cases[] = {
        {"left to right", {{100, 300}, {612, 44}, kCNLineKindGround}},
        {"right to left", {{612, 44}, {100, 300}, kCNLineKindGround}},
    };
    for (const Case& c : cases) {
        const MXTerrain* terrain = build({c.line});
        ASSERT_EQ(terrain->getGroundCount(), 1) << c.name;
        ASSERT_EQ(terrain->getRoadCount(), 1) << c.name;
        const MXTerrainQuad& g = terrain->getGroundQuads()[0];
        // Coordinates are the position over the 256-unit picture, not a distance along the
        // segment, so neighbouring pieces of ground share one continuous tiling.
        expectVertex(g[0], {100, 300}, {100.0f / 256, 300.0f / 256});
        expectVertex(g[1], {612, 44}, {612.0f / 256, 44.0f / 256});
        expectVertex(g[2], {100, 0}, {100.0f / 256, 0});
        expectVertex(g[3], {612, 0}, {612.0f / 256, 0});
        // The road runs from the left end to the right one whatever the segment's direction.
        const MXTerrainQuad& r = terrain->getRoadQuads()[0];
        // The road is measured along the slope and lengthened by one unit like a rail: the root of
        // 512² + 256² is about 572.4, so u ends near 573.4 / 128 = 4.48.
        const float length = Vec2(512, -256).length() + 1;
        EXPECT_FLOAT_EQ(r[0].texCoords.x, 0) << c.name;
        EXPECT_FLOAT_EQ(r[1].texCoords.x, length / 128) << c.name;
        EXPECT_LT(r[0].position.x, 100) << c.name; // p + n: the normal points down-left
    }
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXTerrainTest, OnlyRailsAndGroundAreDrawnButEverySegmentCollides) {
    const std::vector<CNLineTag> lines = {
        {{10, 50}, {100, 50}, kCNLineKindPit},
        {{100, 50}, {100, 0}, kCNLineKindWall},
        {{100, 0}, {150, 20}, 7},
        {{150, 20}, {200, 20}, kCNLineKindRail},
        {{200, 20}, {300, 60}, kCNLineKindGround},
    };
    const MXTerrain* terrain = build(lines);
    EXPECT_EQ(terrain->getRailCount(), 1);
    EXPECT_EQ(terrain->getGroundCount(), 1);
    // The single road comes from the ground segment; the rail adds none.
    EXPECT_EQ(terrain->getRoadCount(), 1);

    ASSERT_NE(terrain->getBody(), nullptr);
    EXPECT_EQ(terrain->getBody()->GetType(), b2_staticBody);
    // The body and the node point at each other's identity: the body's user data leads back to the
    // terrain, and the node's user data is an int that tells which part it is.
    EXPECT_EQ(reinterpret_cast<MXTerrain*>(terrain->getBody()->GetUserData().pointer), terrain);
    ASSERT_NE(terrain->getUserData(), nullptr);
    EXPECT_EQ(*static_cast<int*>(terrain->getUserData()), kCNPartTerrain);
    std::vector<std::uint8_t> kinds;
    // Box2D puts new fixtures at the head of its list, so this walk need not follow the order of
    // `lines`. What is compared afterwards is their number, one for each segment.
    for (b2Fixture* f = terrain->getBody()->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        kinds.push_back(CNSegmentKind(*f));
        EXPECT_FLOAT_EQ(f->GetFriction(), 4.0f);
    }
    EXPECT_EQ(kinds.size(), lines.size());

    // A level of pits and walls only collides everywhere and draws nothing.
    build({lines[0], lines[1], lines[2]});
    placeInRace();
    // Nothing may be submitted at all: even a strip without vertices would be recorded and fail
    // this.
    EXPECT_TRUE(drawFrame().empty());
}

TEST_F(MXTerrainTest, GroundLeftOfTheLevelStartRaisesTheAssertionAndIsStillBuilt) {
    const MXTerrain* terrain =
        build({{{0, 40}, {64, 40}, kCNLineKindGround}, {{30, 40}, {-20, 40}, kCNLineKindGround}});
    // Two segments, two assertions: the first begins exactly at x = 0, and the second has its left
    // end, -20, as its second point, so the order of the ends does not hide it.
    EXPECT_EQ(m_asserts.size(), 2u);
    EXPECT_EQ(terrain->getGroundCount(), 2);
}

TEST_F(MXTerrainTest, TexturesAreRetainedWithTheirWrapping) {
    build({});
    // Wrapping is needed because u runs past 1 along rails and roads, while the ground, tiled by
    // position, passes 1 in both directions, as in 300 / 256.
    EXPECT_EQ(m_rail->getWrapS(), engine::TextureWrap::Repeat);
    EXPECT_EQ(m_rail->getWrapT(), engine::TextureWrap::MirroredRepeat);
    EXPECT_EQ(m_road->getWrapS(), engine::TextureWrap::Repeat);
    EXPECT_EQ(m_road->getWrapT(), engine::TextureWrap::MirroredRepeat);
    EXPECT_EQ(m_ground->getWrapS(), engine::TextureWrap::Repeat);
    EXPECT_EQ(m_ground->getWrapT(), engine::TextureWrap::Repeat);
    EXPECT_EQ(m_ground->getFilter(), engine::TextureFilter::Linear);
    // Draining first drops any reference the pool may hold on the terrain. Without it, clearing
    // m_terrain might not destroy the terrain, and the rail's count would not fall.
    engine::AutoreleasePool::current().drain();
    const unsigned before = m_rail->getReferenceCount();
    m_terrain = nullptr;
    EXPECT_EQ(m_rail->getReferenceCount(), before - 1);
}

TEST_F(MXTerrainTest, SceneTexturesComeFromTheStageRecord) {
    std::filesystem::create_directories(m_resourceRoot + "scene");
    // Three different widths let the checks below tell the pictures apart, so a mix-up between
    // rail, ground and road would be noticed.
    for (const auto& [name, width] : {std::pair{"rail", 64}, {"ground", 256}, {"road", 128}}) {
        engine::Image image;
        image.width = width;
        image.height = 8;
        image.pixels.assign(std::size_t(width * 8 * 4), 200);
        ASSERT_TRUE(image.savePng(m_resourceRoot + "scene/scene2_" + name + ".png"));
    }
    const BKDataStage saved = g_bkAloneScene[2];
    g_bkAloneScene[2].rail = "scene/scene2_rail.png";
    g_bkAloneScene[2].ground = "scene/scene2_ground.png";
    g_bkAloneScene[2].road = "scene/scene2_road.png";
    const MXTerrainTextures textures = MXTerrain::sceneTextures(2);
    // The table is global, so the record is put back before the first ASSERT, which would leave
    // the test early and pass the changed paths on to later tests.
    g_bkAloneScene[2] = saved;
    ASSERT_NE(textures.rail, nullptr);
    ASSERT_NE(textures.ground, nullptr);
    ASSERT_NE(textures.road, nullptr);
    EXPECT_EQ(textures.rail->getPixelsWide(), 64);
    EXPECT_EQ(textures.ground->getPixelsWide(), 256);
    EXPECT_EQ(textures.road->getPixelsWide(), 128);
    // These scene numbers give null pictures instead of failing; drawing copes with that by
    // leaving the layer out, as MissingPicturesLeaveTheirLayerUndrawn shows.
    EXPECT_EQ(MXTerrain::sceneTextures(4).rail, nullptr);
    EXPECT_EQ(MXTerrain::sceneTextures(-1).ground, nullptr);
}

TEST_F(MXTerrainTest, DrawsRailsGroundThenRoadAsOneStripEach) {
    // Ground and rails alternate on purpose: four segments in mixed order must still come out as
    // three strips, grouped by picture.
    build({{{40, 200}, {100, 200}, kCNLineKindGround},
           {{10, 100}, {74, 100}, kCNLineKindRail},
           {{100, 200}, {160, 200}, kCNLineKindGround},
           {{74, 100}, {137, 100}, kCNLineKindRail}});
    placeInRace();
    const std::vector<RecordingRenderer::Strip> strips = drawFrame();
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips[0].texture, m_rail.get());
    EXPECT_EQ(strips[1].texture, m_ground.get());
    EXPECT_EQ(strips[2].texture, m_road.get());
    for (const RecordingRenderer::Strip& strip : strips) {
        EXPECT_EQ(strip.blend, engine::BlendFunc::premultiplied());
        // Two quads joined by two repeated vertices: the joining triangles have no area.
        ASSERT_EQ(strip.vertices.size(), 10u);
        // Vertex 4 repeats 3 and vertex 5 repeats 6. The four triangles between the quads, 2-3-4,
        // 3-4-5, 4-5-6 and 5-6-7, each contain one of these pairs and so cover nothing.
        EXPECT_EQ(strip.vertices[4].position, strip.vertices[3].position);
        EXPECT_EQ(strip.vertices[5].position, strip.vertices[6].position);
    }
    const std::vector<MXTerrainQuad> rails = RecordingRenderer::quadsOf(strips[0]);
    ASSERT_EQ(rails.size(), 2u);
    EXPECT_EQ(rails[0][0].position, m_terrain->getRailQuads()[0][0].position);
    EXPECT_EQ(rails[1][3].texCoords, m_terrain->getRailQuads()[1][3].texCoords);
}

TEST_F(MXTerrainTest, DrawsWhatReachesIntoTheViewAndFollowsScrollAndZoom) {
    // Rails 100 units long side by side along y = 100, from x = 0 to 2000.
    std::vector<CNLineTag> lines;
    for (int i = 0; i < 20; ++i) {
        // Each rail is 99 long and drawn one unit longer, so the quads are exactly 100 wide and
        // meet at 100.5, 200.5 and so on without overlapping.
        lines.push_back({{i * 100.0f + 0.5f, 100}, {i * 100.0f + 99.5f, 100}, kCNLineKindRail});
    }
    build(lines);
    placeInRace();
    // Where the drawn rails start, back in layer x (each quad spans x .. x + 100).
    const auto drawnRails = [this]() {
        std::vector<float> starts;
        const std::vector<RecordingRenderer::Strip> strips = drawFrame();
        if (!strips.empty()) {
            for (const MXTerrainQuad& quad : RecordingRenderer::quadsOf(strips[0])) {
                // Undoes the layer's current position and scale, so it must run before the layer
                // is moved again. Subtracting 0.5 gives back the round start, such as 1200 for a
                // quad beginning at 1200.5.
                starts.push_back(m_layer->convertToNodeSpace(quad[0].position).x - 0.5f);
            }
        }
        return starts;
    };
    const auto drawn = [](const std::vector<float>& starts, float x) {
        // The tolerance absorbs rounding from the trip to the screen and back; rails start 100
        // apart, so it cannot confuse two of them.
        return std::any_of(starts.begin(), starts.end(),
                           [x](float s) { return std::fabs(s - x) < 1e-3f; });
    };
    struct Case {
        const char* name;
        Vec2 layerPosition;
        float scale;
        std::vector<float> mustDraw;    // rails that reach into the view
        std::vector<float> mustNotDraw; // rails farther from it than the margin
    };
    // The window is 480 × 320; the margin a quarter of the view on each side.
    const Case cases[] = {
        {"at the start", {0, 0}, 1, {0, 100, 200, 300, 400}, {700, 800}},
        {"scrolled right", {-1250, 0}, 1, {1200, 1300, 1400, 1500, 1600, 1700}, {900, 2000}},
        {"view edge on a quad's end",
         {-1300.5f, 0},
         1,
         {1200, 1300, 1400, 1500, 1600, 1700},
         {1000}},
        {"scrolled up out of sight and beyond the margin",
         {-1250, -500},
         1,
         {},
         {1200, 1300, 1400, 1500, 1600, 1700}},
        {"zoomed out",
         {0, 0},
         0.5f,
         {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
         {1400, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layer->setPosition(c.layerPosition);
        m_layer->setScale(c.scale);
        const std::vector<float> starts = drawnRails();
        for (const float x : c.mustDraw) {
            EXPECT_TRUE(drawn(starts, x)) << "rail at " << x << " is missing";
        }
        for (const float x : c.mustNotDraw) {
            EXPECT_FALSE(drawn(starts, x)) << "rail at " << x << " is drawn";
        }
    }
}

TEST_F(MXTerrainTest, StripsAreKeptWhileTheViewStaysInsideTheirAreaAndSentWithTheTransform) {
    std::vector<CNLineTag> lines;
    for (int i = 0; i < 40; ++i) {
        lines.push_back({{i * 50.0f + 0.5f, 100}, {i * 50.0f + 49.5f, 100}, kCNLineKindRail});
    }
    build(lines);
    placeInRace();
    const auto frame = [this](float x) {
        m_layer->setPosition(-x, 0);
        RecordingRenderer renderer;
        renderer.beginFrame({480, 320}, {});
        m_controller->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        // ASSERT macros return without a value and cannot be used in a lambda that returns a
        // strip, hence EXPECT and the empty strip as a fallback.
        EXPECT_EQ(renderer.strips.size(), 1u);
        return renderer.strips.empty() ? RecordingRenderer::Strip{} : renderer.strips[0];
    };
    const RecordingRenderer::Strip first = frame(300);
    // A scroll inside the margin (120 units) sends the same vertices with a new transform.
    const RecordingRenderer::Strip scrolled = frame(400);
    // The strip made at 300 covers 300 - 120 = 180 to 780 + 120 = 900, and the view at 400 ends at
    // 880, still inside. One rebuilt for 400 would cover 280 to 1000 and begin with a later rail,
    // so equal vertices show that the old strip was kept.
    EXPECT_EQ(scrolled.local.size(), first.local.size());
    EXPECT_TRUE(std::equal(scrolled.local.begin(), scrolled.local.end(), first.local.begin(),
                           first.local.end(), [](const engine::Vertex& a, const engine::Vertex& b) {
                               return a.position == b.position && a.texCoords == b.texCoords;
                           }));
    EXPECT_FLOAT_EQ(scrolled.transform.tx, -400);
    // Past it, the strip is put together for the new view: the rails at its right edge are in.
    const RecordingRenderer::Strip past = frame(1000);
    // The last four vertices are the last quad. The view now ends at 1480, so the last 50-unit
    // rail must start no earlier than 1430 and no later than the margin's end at 1600.
    const float lastStart = past.local[past.local.size() - 4].position.x - 0.5f;
    EXPECT_GE(lastStart, 1000 + 480 - 50);
    EXPECT_LE(lastStart, 1000 + 480 + 120);
}

TEST_F(MXTerrainTest, LongPiecesAreFoundAndOverlapsDrawInLevelOrder) {
    build({{{3000, 300}, {3100, 300}, kCNLineKindGround},
           {{1, 50}, {9000, 50}, kCNLineKindGround}, // far wider than the view
           {{3050, 200}, {2950, 200}, kCNLineKindGround},
           {{8000, 200}, {8100, 200}, kCNLineKindGround}});
    placeInRace();
    m_layer->setPosition(-2900, 0);
    const std::vector<RecordingRenderer::Strip> strips = drawFrame();
    ASSERT_EQ(strips.size(), 2u); // ground and road
    const std::vector<MXTerrainQuad> ground = RecordingRenderer::quadsOf(strips[0]);
    ASSERT_EQ(ground.size(), 3u);
    // The view covers x = 2900 to 3380. The pieces come in the order the level lists them, 3000,
    // 1, 2950, and not sorted by x, so a later piece is painted over an earlier one. A search by
    // starting x near the view would miss the piece that begins at 1.
    EXPECT_FLOAT_EQ(ground[0][0].position.x, 3000 - 2900);
    EXPECT_FLOAT_EQ(ground[1][0].position.x, 1 - 2900);
    EXPECT_FLOAT_EQ(ground[2][0].position.x, 2950 - 2900);

    m_layer->setPosition(-8500, 0); // only the long piece reaches here
    const std::vector<RecordingRenderer::Strip> far = drawFrame();
    ASSERT_EQ(far.size(), 2u);
    // The view covers 8500 to 8980 and its margin starts at 8380, so the piece ending at 8100 is
    // out while the one reaching to 9000 is in.
    EXPECT_EQ(RecordingRenderer::quadsOf(far[0]).size(), 1u);
}

TEST_F(MXTerrainTest, VisibleRectFollowsTheRaceController) {
    build({});
    placeInRace();
    m_controller->setPosition(10, 20); // a controller shifted on the screen
    m_layer->setPosition(-500, -40);
    m_layer->setScale(2);
    const engine::Rect visible = m_terrain->visibleRect(m_terrain->nodeToWorldTransform());
    // The rectangle is measured from the controller's origin, so the shift by (10, 20) does not
    // enter: 500 / 2 = 250 and 40 / 2 = 20. Counting the shift would give 245 and 10. The size is
    // the window halved by the scale.
    EXPECT_FLOAT_EQ(visible.getMinX(), 250);
    EXPECT_FLOAT_EQ(visible.getMinY(), 20);
    EXPECT_FLOAT_EQ(visible.getMaxX(), 250 + 240);
    EXPECT_FLOAT_EQ(visible.getMaxY(), 20 + 160);
}

TEST_F(MXTerrainTest, MissingPicturesLeaveTheirLayerUndrawn) {
    m_terrain = MXTerrain::createWithTextures(
        nullptr,
        {{{10, 100}, {74, 100}, kCNLineKindRail}, {{40, 200}, {100, 200}, kCNLineKindGround}},
        {nullptr, m_ground.get(), nullptr});
    EXPECT_EQ(m_terrain->getBody(), nullptr); // drawing only
    placeInRace();
    const std::vector<RecordingRenderer::Strip> strips = drawFrame();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].texture, m_ground.get());
    // Coordinates stay finite without a picture to measure.
    EXPECT_FLOAT_EQ(m_terrain->getRailQuads()[0][1].texCoords.x, 65);
}

} // namespace
