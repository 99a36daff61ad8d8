/*
 * Checks that a sprite never draws a stale quad. One sprite under one parent is drawn, changed and
 * drawn again, and the quad handed to the recording renderer is compared with one worked out
 * afresh from the sprite's local quad and world transform. The changes run as a table over the
 * same two nodes and pile up, so the order of the rows matters.
 */
#include "engine/Sprite.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::RecordingRenderer;
using enginetest::whiteTexture;

namespace {

using SpriteTest = EngineTest;

// A failure is reported at these lines, whichever corner it came from; the trace set by the caller
// tells which change was being tested.
void expectSameVertex(const Vertex& actual, const Vertex& expected) {
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_EQ(actual.texCoords, expected.texCoords);
    EXPECT_EQ(actual.color, expected.color);
}

TEST_F(SpriteTest, RedrawFollowsEveryChangeOfPictureColourAndPlace) {
    // Each change comes after the sprite has been drawn once; the next drawing must be the
    // quad the sprite describes now, in the world.
    RefPtr<Texture2D> small(whiteTexture(64, 32));
    RefPtr<Texture2D> large(whiteTexture(128, 128));
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing: all they work on comes in
        // as arguments, with the large texture as other.
        void (*change)(Sprite& sprite, Node& parent, Texture2D* other);
    };
    const std::vector<Case> cases = {
        {"nothing", [](Sprite&, Node&, Texture2D*) {}},
        {"flip x", [](Sprite& s, Node&, Texture2D*) { s.setFlipX(true); }},
        {"flip y", [](Sprite& s, Node&, Texture2D*) { s.setFlipY(true); }},
        {"texture rect",
         [](Sprite& s, Node&, Texture2D*) {
             s.setTextureRect({8, 4, 16, 8});
         }},
        {"rotated rect in an untrimmed box",
         [](Sprite& s, Node&, Texture2D*) {
             s.setTextureRect({0, 0, 10, 20}, true, {30, 30});
         }},
        {"texture", [](Sprite& s, Node&, Texture2D* other) { s.setTexture(other); }},
        {"display frame with an offset",
         [](Sprite& s, Node&, Texture2D* other) {
             // A 20 × 10 piece belonging to a 40 × 30 picture, shifted by (3, -2), so the quad no
             // longer fills the sprite's box from its corner.
             s.setDisplayFrame(
                 SpriteFrame::create(other, {4, 4, 20, 10}, false, {3, -2}, {40, 30}));
         }},
        {"content size",
         [](Sprite& s, Node&, Texture2D*) {
             s.setContentSize({100, 100});
         }},
        {"opacity", [](Sprite& s, Node&, Texture2D*) { s.setOpacity(100); }},
        {"colour",
         [](Sprite& s, Node&, Texture2D*) {
             s.setColor({10, 200, 30});
         }},
        {"place",
         [](Sprite& s, Node&, Texture2D*) {
             s.setPosition(-5, 7);
             s.setRotation(33);
         }},
        {"parent moved", [](Sprite&, Node& p, Texture2D*) { p.setPosition(300, 10); }},
        {"parent starts cascading",
         [](Sprite&, Node& p, Texture2D*) {
             p.setCascadeOpacityEnabled(true);
             p.setCascadeColorEnabled(true);
         }},
        {"cascading parent fades", [](Sprite&, Node& p, Texture2D*) { p.setOpacity(64); }},
        {"cascading parent tints",
         [](Sprite&, Node& p, Texture2D*) {
             p.setColor({0, 128, 255});
         }},
        {"parent stops cascading",
         [](Sprite&, Node& p, Texture2D*) { p.setCascadeOpacityEnabled(false); }},
    };
    RecordingRenderer renderer;
    // Only the root is held here; the parent and the sprite are kept alive by being its
    // descendants.
    RefPtr<Node> root(Node::create());
    auto* parent = Node::create();
    parent->setPosition(40, 60);
    // Every case starts from the state the cases before it left: the cascading ones build on
    // each other.
    auto* sprite = Sprite::createWithTexture(small.get());
    sprite->setPosition(20, 10);
    root->addChild(parent);
    parent->addChild(sprite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.submitted.clear();
        // Draws once before the change, so that anything kept from an earlier drawing is up to
        // date and would show if the change failed to renew it. The record is cleared again
        // afterwards, leaving just the second drawing to be checked.
        root->visit(renderer, AffineTransform::identity());
        c.change(*sprite, *parent, large.get());
        renderer.submitted.clear();
        root->visit(renderer, AffineTransform::identity());
        ASSERT_EQ(renderer.submitted.size(), 1u);
        EXPECT_EQ(renderer.submitted[0].texture, sprite->getTexture());

        Quad expected = sprite->localQuad();
        const AffineTransform world = sprite->nodeToWorldTransform();
        // Only positions need the world transform; texture coordinates and colours are compared as
        // the local quad gives them.
        for (Vertex* v : {&expected.bl, &expected.br, &expected.tl, &expected.tr}) {
            v->position = world.apply(v->position);
        }
        const Quad& actual = renderer.submitted[0].quad;
        expectSameVertex(actual.bl, expected.bl);
        expectSameVertex(actual.br, expected.br);
        expectSameVertex(actual.tl, expected.tl);
        expectSameVertex(actual.tr, expected.tr);
    }
    // The cascade reached the drawing: 100 of the sprite's own times 64 of the parent's, with
    // the parent's tint (no longer cascading opacity, still cascading colour).
    const Color4B last = renderer.submitted[0].quad.bl.color;
    // The last row switched the parent's opacity cascade off, so its 64 plays no part and the
    // sprite's own 100 comes through. Colour still cascades: the sprite's red of 10 times the
    // parent's 0 is 0.
    EXPECT_EQ(last.a, 100);
    EXPECT_EQ(last.r, 0);
}

} // namespace
