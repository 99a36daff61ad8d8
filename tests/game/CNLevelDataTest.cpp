/*
 * Exercises the loader that turns a level's element list into line segments, start and finish
 * points, flag and bike positions, and a list of problems. Elements are described as Piece values,
 * which element() and level() turn into the nested maps that CNLoadLevelData reads; tests for
 * broken input then change those maps by hand. The tests on the file fixture take the longer way,
 * writing a property list to disk and loading it with CNLoadLevelFile. Many results are compared
 * exactly, so the tests pin the order of segments and the single-precision arithmetic as well as
 * the geometry.
 */
#include "CNLevelData.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Kind = CNLevelProblemKind;

// One placed element; the defaults are a neutral placement.
struct Piece {
    // A terrain code starts with 00; its fourth character picks the shape and its fifth the line
    // kind, so 00031 is a sine made of ground. Codes starting with 01 and 02 are the start and the
    // finish, and in a finish the fourth character gives the finish kind, as in 02050 for 5.
    std::string id;
    double px = 0;
    double py = 0;
    // Degrees, clockwise.
    double angle = 0;
    double sx = 1;
    double sy = 1;
    // Radians, used by the arc and sine shapes. A straight piece does not need the range, but the
    // loader still reports a missing key for it.
    double arcStart = 0;
    double arcEnd = 0;
};

// Writes all the keys even when a field holds its default, since a key that is absent would add a
// MissingKey problem to the result.
engine::Value element(const Piece& p) {
    return engine::ValueMap{{"id", p.id},
                            {"px", p.px},
                            {"py", p.py},
                            {"angle", p.angle},
                            {"sx", p.sx},
                            {"sy", p.sy},
                            {"arc_start", p.arcStart},
                            {"arc_end", p.arcEnd}};
}

// A piece's position in the vector becomes its element index in the problems and in the lists that
// map lines back to elements. The fixed tag lets a test see that the tag is passed through.
engine::ValueMap level(const std::vector<Piece>& pieces) {
    engine::ValueVector elements;
    for (const Piece& p : pieces) {
        elements.push_back(element(p));
    }
    return {{"element", elements}, {"tag", "fixture"}};
}

// Keeps the order of the report and any duplicates, so comparing with an expected list also checks
// the order and number of findings.
std::vector<Kind> kindsOf(const CNLevelData& data) {
    std::vector<Kind> kinds;
    for (const CNLevelProblem& problem : data.problems) {
        kinds.push_back(problem.kind);
    }
    return kinds;
}

// Problems other than the level-maker findings about a missing start or finish.
std::vector<Kind> loaderKindsOf(const CNLevelData& data) {
    // A fixture with a single piece lacks a start, a finish or both; without this filter its
    // expected list would have to name those findings too.
    std::vector<Kind> kinds;
    for (Kind kind : kindsOf(data)) {
        if (kind != Kind::NoStart && kind != Kind::NoFinish) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// Rounded to float this is slightly above π, which matters to the arc tests: thirty steps of π/30
// do not quite reach it.
constexpr float kPi = 3.14159265358979323846f;

TEST(CNLevelDataTest, FileNamesPadTheLevelIndexToTwoDigits) {
    // The first number is put in front as it is and only the second is padded, so (3, 0) gives 300
    // and (1, 5) gives 105. The video name uses the same digits without an extension.
    EXPECT_EQ(CNLevelFileName(0, 12), "level012.plist");
    EXPECT_EQ(CNLevelFileName(3, 0), "level300.plist");
    EXPECT_EQ(CNLevelFileName(1, 5), "level105.plist");
    EXPECT_EQ(CNVideoFileName(2, 7), "video207");
}

TEST(CNLevelDataTest, StraightPieceIsTransformedLikeANode) {
    const CNLevelData data =
        CNLoadLevelData(level({{.id = "00000", .px = 100, .py = 50, .sx = 2, .sy = 1}}));
    ASSERT_EQ(data.mainLines.size(), 1u);
    // A straight piece spans local x from -64 to 64. With sx = 2 that is 128 units to each side of
    // px = 100, hence -28 and 228, while the height stays at py.
    EXPECT_EQ(data.mainLines[0], (CNLineTag{{-28, 50}, {228, 50}, kCNLineKindRail}));
    EXPECT_EQ(data.tag, "fixture");

    // Clockwise: the local +x end of a piece turned by 90° points straight down.
    const CNLevelData turned = CNLoadLevelData(
        level({{.id = "00000", .px = 100, .py = 300, .angle = 90, .sx = 2, .sy = 1}}));
    ASSERT_EQ(turned.mainLines.size(), 1u);
    // The comparison needs a tolerance because the sine and cosine of 90° are not exact in
    // floating point.
    EXPECT_NEAR(turned.mainLines[0].end.x, 100, 1e-4);
    EXPECT_NEAR(turned.mainLines[0].end.y, 300 - 64 * 2, 1e-4);
    EXPECT_NEAR(turned.mainLines[0].start.y, 300 + 64 * 2, 1e-4);
}

// Values held as text go through a float conversion: the number the text starts with, 0 when
// it starts with none; the element keeps its place and its ground.
TEST(CNLevelDataTest, TextValuesReadAsTheNumberTheyStartWith) {
    struct Case {
        const char* px;
        const char* py;
        engine::Vec2 start;
    };
    // The left end lies 64 units left of px, so "200abc" read as 200 gives 136 and an empty px
    // read as 0 gives -64. The third case shows that leading blanks are skipped and an exponent
    // belongs to the number: 1.5e2 is 150, which gives 86.
    for (const Case& c : {Case{"200abc", "50", {136, 50}}, Case{"200", "", {136, 0}},
                          Case{" 1.5e2px", "x", {86, 0}}, Case{"", "-10.25", {-64, -10.25f}}}) {
        SCOPED_TRACE(std::string(c.px) + " / " + c.py);
        engine::Value e = element({.id = "00001"});
        // Replaces the number that element() stored, so the loader meets a string under this key,
        // as it does in a level file.
        e.asValueMap()["px"] = c.px;
        e.asValueMap()["py"] = c.py;
        const CNLevelData data = CNLoadLevelData({{"element", engine::ValueVector{e}}});
        ASSERT_EQ(data.mainLines.size(), 3u) << "the ground piece and its two walls";
        EXPECT_EQ(data.mainLines[0].start, c.start);
        // Odd text may be reported, but not as a finding that raises an assertion, because the
        // piece is still built.
        for (const CNLevelProblem& problem : data.problems) {
            EXPECT_FALSE(problem.raisesAssertion) << problem.message;
        }
    }
}

// The walk adds π/30 in single precision: the number of segments and the short last one follow
// from that, not from exact arithmetic.
TEST(CNLevelDataTest, ArcWalkAccumulatesInSinglePrecision) {
    struct Case {
        float arcEnd;
        std::size_t segments;
    };
    // One step is about 0.10472. Fifteen steps cover π/2; thirty end just below the float value of
    // π, so a 31st is added; for 0.25 two full steps reach about 0.2094 and a third covers the
    // remaining 0.0406.
    const Case cases[] = {{kPi / 2, 15}, {kPi, 31}, {0.25f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arcEnd);
        const CNLevelData data = CNLoadLevelData(
            level({{.id = "00010", .px = 300, .py = 200, .arcStart = 0, .arcEnd = c.arcEnd}}));
        ASSERT_EQ(data.mainLines.size(), c.segments);
        const engine::AffineTransform t = CNElementTransform(300, 200, 0, 1, 1);
        // Both ends are compared exactly, and the expected end is computed from arcEnd itself: the
        // last step has to land on the given angle, not on the accumulated sum.
        EXPECT_EQ(data.mainLines.front().start, t.apply({64, 0}));
        EXPECT_EQ(data.mainLines.back().end,
                  t.apply({64 * std::cos(c.arcEnd), 64 * std::sin(c.arcEnd)}));
        for (std::size_t i = 1; i < data.mainLines.size(); ++i) {
            // Exact equality keeps the chain closed: a segment starts at the very coordinates
            // where the one before it ended, so no gap can open between them.
            EXPECT_EQ(data.mainLines[i].start, data.mainLines[i - 1].end);
        }
    }

    // Thirty steps fall just short of π: the 31st segment spans about 1.2e-6 rad.
    const CNLevelData half =
        CNLoadLevelData(level({{.id = "00010", .px = 300, .py = 200, .arcEnd = kPi}}));
    const CNLineTag& sliver = half.mainLines.back();
    // That is a segment of roughly 0.00008 units. It is kept as a segment of its own, neither
    // dropped nor merged with its neighbour.
    EXPECT_NEAR(sliver.start.distance(sliver.end), 64 * 1.19e-6, 64 * 0.2e-6);

    // A walk to 0.25 ends short: its last step is the remainder.
    const CNLevelData quarter =
        CNLoadLevelData(level({{.id = "00010", .px = 300, .py = 200, .arcEnd = 0.25}}));
    const float full = quarter.mainLines[0].start.distance(quarter.mainLines[0].end);
    const float rest = quarter.mainLines[2].start.distance(quarter.mainLines[2].end);
    // The remainder of 0.0406 is about 39 percent of a full step, hence the bound of one half.
    EXPECT_LT(rest, full * 0.5f);
}

TEST(CNLevelDataTest, SineWalksAlongXAtSixtyFourUnitsPerRadian) {
    const CNLevelData data =
        CNLoadLevelData(level({{.id = "00031", .px = 300, .py = 200, .arcStart = 0, .arcEnd = 1}}));
    // Ten walk steps, then the walls under the first and the last point.
    ASSERT_EQ(data.mainLines.size(), 12u);
    EXPECT_EQ(data.mainLines[0].start, (engine::Vec2{300, 200}));
    // 1 / 0.10472 is about 9.5, so the walk takes nine full steps and a shorter tenth. One radian
    // is 64 units in x, which moves the end from 300 to 364, and the height above py is 64 times
    // the sine of the angle.
    const engine::Vec2 last = data.mainLines[9].end;
    EXPECT_FLOAT_EQ(last.x, 364);
    EXPECT_FLOAT_EQ(last.y, 200 + 64 * std::sin(1.0f));
    // Walls drop from the outer points to y = 0 and come after the whole curve, the one under the
    // start before the one under the end.
    EXPECT_EQ(data.mainLines[10], (CNLineTag{{300, 200}, {300, 0}, kCNLineKindWall}));
    EXPECT_EQ(data.mainLines[11], (CNLineTag{last, {last.x, 0}, kCNLineKindWall}));
}

TEST(CNLevelDataTest, SawHasFiveTeethAndWallsUnderItsEnds) {
    const CNLevelData data = CNLoadLevelData(level({{.id = "00021", .px = 400, .py = 100}}));
    ASSERT_EQ(data.mainLines.size(), 12u);
    // Each tooth is 32 units wide and 16 high, with one segment up and one down. Five teeth make
    // 160 units centred on px = 400, so ten segments run from 320 to 480 and the two walls follow.
    EXPECT_EQ(data.mainLines[0], (CNLineTag{{320, 100}, {336, 116}, kCNLineKindGround}));
    EXPECT_EQ(data.mainLines[1], (CNLineTag{{336, 116}, {352, 100}, kCNLineKindGround}));
    EXPECT_EQ(data.mainLines[9].end, (engine::Vec2{480, 100}));
    EXPECT_EQ(data.mainLines[10], (CNLineTag{{320, 100}, {320, 0}, kCNLineKindWall}));
    EXPECT_EQ(data.mainLines[11], (CNLineTag{{480, 100}, {480, 0}, kCNLineKindWall}));
}

// What each kind of code adds to the level.
TEST(CNLevelDataTest, ElementCodesTable) {
    struct Case {
        const char* code;
        // Expected kinds of the main lines in order; the comparison fixes their number as well.
        std::vector<std::uint8_t> mainKinds;
        std::size_t pits;
        bool start;
        bool finish;
        int finishKind;
    };
    // All cases share the arc range 0 to π, which is why the arc gives 31 segments. Line kind 2 is
    // treated by shape: on the arc it is stored as a main line, on the straight piece it goes to
    // the pit list and the main lines stay empty.
    const Case cases[] = {
        {"00001", {1, 3, 3}, 0, false, false, 0}, // ground with a wall under each end
        {"00012", std::vector<std::uint8_t>(31, 2), 0, false, false, 0}, // invisible arc
        {"00002", {}, 1, false, false, 0},                               // pit trigger only
        {"00040", {0}, 0, false, false, 0},                              // vertical rail
        {"00041", {1}, 0, false, false, 0}, // vertical pieces never get walls
        {"00007", {7}, 0, false, false, 0}, // digits above 3 are stored as they are
        {"01000", {}, 0, true, false, 0},   // start
        {"02050", {}, 0, false, true, 5},   // finish, narrow window
        {"03000", {}, 0, false, false, 0},  // other categories change nothing
        {"99123", {}, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CNLevelData data = CNLoadLevelData(
            level({{.id = c.code, .px = 500, .py = 100, .arcStart = 0, .arcEnd = kPi}}));
        std::vector<std::uint8_t> kinds;
        for (const CNLineTag& line : data.mainLines) {
            kinds.push_back(line.kind);
        }
        EXPECT_EQ(kinds, c.mainKinds);
        EXPECT_EQ(data.pitLines.size(), c.pits);
        EXPECT_EQ(data.startFound, c.start);
        EXPECT_EQ(data.finishFound, c.finish);
        EXPECT_EQ(data.finishKind, c.finishKind);
        // Lone pieces have nothing to stand on or to stand, but nothing is wrong with the code.
        for (Kind kind : loaderKindsOf(data)) {
            EXPECT_TRUE(kind == Kind::NoGroundUnderStart || kind == Kind::NoGroundUnderFinish);
        }
    }

    const CNLevelData ground = CNLoadLevelData(level({{.id = "00001", .px = 500, .py = 100}}));
    EXPECT_EQ(ground.mainLines[1], (CNLineTag{{436, 100}, {436, 0}, kCNLineKindWall}));
    EXPECT_EQ(ground.mainLines[2], (CNLineTag{{564, 100}, {564, 0}, kCNLineKindWall}));
    const CNLevelData pit = CNLoadLevelData(level({{.id = "00002", .px = 500, .py = 100}}));
    EXPECT_EQ(pit.pitLines[0], (CNLineTag{{436, 100}, {564, 100}, kCNLineKindPit}));
    // Parallel to pitLines: the entry is the index of the element the pit line came from.
    EXPECT_EQ(pit.pitLineElements, std::vector<int>{0});
}

// Flag and bike stand on the first exactly horizontal segment, in file order, whose x range holds
// the point strictly and which is near enough below or above it.
TEST(CNLevelDataTest, GroundSearchUnderFinishAndStart) {
    // Covers x from 436 to 564 at y = 100. The walls under its ends are vertical, so the search
    // for horizontal ground passes over them.
    const Piece flat{.id = "00001", .px = 500, .py = 100};
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::optional<engine::Vec2> flag;
    };
    // The finish must be strictly less than 64 units away: 163.9 is 63.9 above the ground and
    // counts, 164 does not. In the case with two candidates both are 20 units from y = 120, and
    // the rail at 140 wins because it comes first in the list.
    const Case cases[] = {
        {"flat ground", {flat, {.id = "02000", .px = 500, .py = 120}}, engine::Vec2{500, 100}},
        {"finish just within reach",
         {flat, {.id = "02000", .px = 500, .py = 163.9}},
         engine::Vec2{500, 100}},
        {"finish out of reach", {flat, {.id = "02000", .px = 500, .py = 164}}, std::nullopt},
        {"finish below the ground counts too",
         {flat, {.id = "02000", .px = 500, .py = 60}},
         engine::Vec2{500, 100}},
        {"x at the end of the segment",
         {flat, {.id = "02000", .px = 564, .py = 100}},
         std::nullopt},
        {"slope right under the finish",
         {{.id = "00001", .px = 500, .py = 100, .angle = 10},
          {.id = "02000", .px = 500, .py = 100}},
         std::nullopt},
        {"earlier segment wins",
         {{.id = "00000", .px = 500, .py = 140}, flat, {.id = "02000", .px = 500, .py = 120}},
         engine::Vec2{500, 140}},
        {"pit triggers are not ground",
         {{.id = "00002", .px = 500, .py = 100}, {.id = "02000", .px = 500, .py = 100}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CNLevelData data = CNLoadLevelData(level(c.pieces));
        // The flag takes its x from the finish and its y from the segment, so it stands on the
        // ground even when the finish point floats above it.
        EXPECT_EQ(data.flagPosition, c.flag);
        const auto kinds = kindsOf(data);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::NoGroundUnderFinish),
                  c.flag ? 0 : 1);
    }

    // The bike is lifted 14.5 units above ground that is at most 32 units away.
    const CNLevelData near =
        CNLoadLevelData(level({flat, {.id = "01000", .px = 470, .py = 131.9}}));
    // A start at 131.9 is 31.9 above the ground, so the bike is placed at 100 + 14.5. At 132 the
    // distance is exactly 32 and no ground is found.
    EXPECT_EQ(near.bikePosition, (engine::Vec2{470, 114.5f}));
    const CNLevelData far = CNLoadLevelData(level({flat, {.id = "01000", .px = 470, .py = 132}}));
    EXPECT_FALSE(far.bikePosition.has_value());
    ASSERT_EQ(loaderKindsOf(far), std::vector<Kind>{Kind::NoGroundUnderStart});
    // Index 0 is the ground finding because it is reported ahead of the missing finish, which
    // raises no assertion.
    EXPECT_TRUE(far.problems[0].raisesAssertion);
}

// Broken files: each finding is reported with its element, and only the broken part is lost.
TEST(CNLevelDataTest, BrokenElementsAreReportedAndSkipped) {
    struct Case {
        const char* name;
        engine::Value element;
        std::vector<Kind> problems;
        // Not the same as losing the piece: the long terrain code raises an assertion and still
        // gives a segment, while the walk with nothing to walk raises none and gives no segment.
        bool raisesAssertion;
        // Segments from the broken element alone, without the good rail that follows it.
        std::size_t segments;
    };
    // Works on its own copy of the piece and edits the finished map. A null value, written as {}
    // in the table, removes the key; other values replace the entry, so an empty string stays an
    // empty string and is not a missing key.
    auto withKey = [](Piece p, const char* key, engine::Value value) {
        engine::Value e = element(p);
        if (value.isNull()) {
            e.asValueMap().erase(key);
        } else {
            e.asValueMap()[key] = std::move(value);
        }
        return e;
    };
    const Piece rail{.id = "00000", .px = 500, .py = 100};
    // The two walks that raise an assertion differ: from 0 to 1e9 would take billions of steps,
    // while near 1e8 neighbouring floats are 8 apart, so adding 0.105 changes nothing and the end
    // is out of reach. The finish case lies 10 units above the good rail at x = 800, so it cannot
    // add a finding about missing ground.
    const Case cases[] = {
        {"not a dictionary", engine::Value(5), {Kind::ElementNotDictionary}, true, 0},
        {"no id", withKey(rail, "id", {}), {Kind::MissingKey}, true, 0},
        {"code without two digits", element({.id = "a0000"}), {Kind::BadCode}, true, 0},
        {"short terrain code", element({.id = "0000"}), {Kind::BadCode}, true, 0},
        {"long terrain code reads characters 3-5",
         element({.id = "000001", .px = 500, .py = 100}),
         {Kind::BadCode},
         true,
         1},
        {"unknown shape", element({.id = "00050"}), {Kind::BadShape}, true, 0},
        {"line digit not a digit", element({.id = "0000x"}), {Kind::BadCode}, true, 0},
        {"missing scale", withKey(rail, "sx", {}), {Kind::MissingKey}, true, 0},
        {"missing arc key on a straight piece",
         withKey(rail, "arc_end", {}),
         {Kind::MissingKey},
         false,
         1},
        // Text reads as the C library's float conversion does: the number it starts with.
        {"text after a number", withKey(rail, "sx", "1abc"), {Kind::BadValue}, false, 1},
        {"empty text reads as 0", withKey(rail, "angle", ""), {Kind::BadValue}, false, 1},
        {"text without a number reads as 0",
         withKey(rail, "angle", "abc"),
         {Kind::BadValue},
         false,
         1},
        {"not a finite number", withKey(rail, "py", "nan"), {Kind::BadValue}, true, 0},
        {"infinite", withKey(rail, "angle", "inf"), {Kind::BadValue}, true, 0},
        {"array as a value", withKey(rail, "sy", engine::ValueVector{}), {Kind::BadValue}, true, 0},
        {"numbers as text are fine", withKey(rail, "px", " 500.0 "), {}, false, 1},
        {"geometry far out", withKey(rail, "sx", 1e30), {Kind::BadValue}, true, 0},
        {"endless walk",
         element({.id = "00010", .px = 500, .py = 100, .arcEnd = 1e9}),
         {Kind::BadWalk},
         true,
         0},
        {"walk that cannot advance",
         element({.id = "00010", .px = 500, .py = 100, .arcStart = 1e8, .arcEnd = 1e8 + 64}),
         {Kind::BadWalk},
         true,
         0},
        {"walk with nothing to walk",
         element({.id = "00011", .px = 500, .py = 100, .arcStart = 1, .arcEnd = 1}),
         {Kind::BadWalk},
         false,
         0},
        {"finish without a finish kind",
         element({.id = "02", .px = 800, .py = 10}),
         {Kind::BadCode},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good rail after the broken element shows that reading goes on.
        const engine::ValueMap root{
            {"element", engine::ValueVector{c.element, element({.id = "00000", .px = 800})}}};
        const CNLevelData data = CNLoadLevelData(root);
        EXPECT_TRUE(data.elementsRead);
        // The root has no tag, and the empty list expected for numbers held as text shows that
        // this is not reported.
        EXPECT_EQ(loaderKindsOf(data), c.problems);
        for (const CNLevelProblem& problem : data.problems) {
            // These two findings concern the level as a whole, so the checks on element index and
            // severity do not apply to them.
            if (problem.kind != Kind::NoStart && problem.kind != Kind::NoFinish) {
                EXPECT_EQ(problem.element, 0);
                EXPECT_EQ(problem.raisesAssertion, c.raisesAssertion) << problem.message;
                EXPECT_FALSE(problem.message.empty());
            }
        }
        ASSERT_EQ(data.mainLines.size(), c.segments + 1);
        // The good rail runs from 800 - 64 to 800 + 64 at y = 0. Being last, it shows that
        // segments keep the order of the elements.
        EXPECT_EQ(data.mainLines.back().start, (engine::Vec2{736, 0}));
    }
}

TEST(CNLevelDataTest, BrokenRootsBuildNothing) {
    struct Case {
        const char* name;
        engine::ValueMap root;
        std::vector<Kind> problems;
        bool raisesAssertion;
    };
    const Case cases[] = {
        {"no entries", {}, {Kind::NoEntries}, true},
        {"element is text", {{"element", "none"}, {"tag", "t"}}, {Kind::ElementIsText}, false},
        {"no element", {{"tag", "t"}}, {Kind::NoElementArray}, true},
        {"element is a dictionary",
         {{"element", engine::ValueMap{}}},
         {Kind::NoElementArray},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CNLevelData data = CNLoadLevelData(c.root);
        EXPECT_FALSE(data.elementsRead);
        // Uses kindsOf and not the filtered list: when the elements cannot be read, a missing
        // start and finish must not be reported on top of the real cause.
        EXPECT_EQ(kindsOf(data), c.problems);
        EXPECT_EQ(data.problems[0].raisesAssertion, c.raisesAssertion);
        // Two of these roots do hold a tag; it is not taken over when the elements cannot be read.
        EXPECT_TRUE(data.tag.empty());
    }

    // An empty array counts as read, unlike an absent one, so the checks for a start and a finish
    // do run and both report.
    const CNLevelData empty = CNLoadLevelData({{"element", engine::ValueVector{}}});
    EXPECT_TRUE(empty.elementsRead);
    EXPECT_TRUE(empty.mainLines.empty());
    EXPECT_FALSE(empty.flagPosition || empty.bikePosition);
    EXPECT_EQ(kindsOf(empty), (std::vector<Kind>{Kind::NoStart, Kind::NoFinish}));
}

TEST(CNLevelDataTest, LevelMakerChecks) {
    // Start and finish lie 10 units above ground that spans x from 436 to 564, so both find ground
    // and no check has anything to report.
    const CNLevelData clean = CNLoadLevelData(level({{.id = "00001", .px = 500, .py = 100},
                                                     {.id = "01000", .px = 450, .py = 110},
                                                     {.id = "02000", .px = 550, .py = 110}}));
    EXPECT_TRUE(clean.problems.empty());
    ASSERT_TRUE(clean.flagPosition && clean.bikePosition);

    const CNLevelData data = CNLoadLevelData(level({
        {.id = "00001", .px = 64, .py = 100},   // 0: left end at x = 0
        {.id = "00000", .px = 500, .py = 4100}, // 1: above the camera bounds
        {.id = "00001", .px = 500, .py = 100},  // 2: fine
        {.id = "01000", .px = 450, .py = 110},
        {.id = "01000", .px = 460, .py = 110}, // 4: second start
    }));
    std::vector<std::pair<Kind, int>> found;
    for (const CNLevelProblem& problem : data.problems) {
        found.emplace_back(problem.kind, problem.element);
        EXPECT_FALSE(problem.raisesAssertion) << problem.message;
    }
    // The order is part of the expectation: the repeated point, then the missing finish, which has
    // -1 because it belongs to no element, then the two findings about geometry.
    const std::vector<std::pair<Kind, int>> expected = {{Kind::RepeatedPoint, 4},
                                                        {Kind::NoFinish, -1},
                                                        {Kind::GroundLeftEnd, 0},
                                                        {Kind::OutsideCameraBounds, 1}};
    EXPECT_EQ(found, expected);
    // The last start wins: 460 from element 4 replaces 450 from element 3.
    EXPECT_EQ(data.startPoint, (engine::Vec2{460, 110}));
    // Parallel to the main lines: a ground piece accounts for three entries, the ground and its
    // two walls, and the rail for one.
    EXPECT_EQ(data.mainLineElements, (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
}

// Gives a test a directory of its own for level files. The resource root and the popup setting
// live in the shared FileUtils instance, so SetUp saves them and TearDown puts them back;
// otherwise later tests in the same process would run with the values set here.
class CNLevelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's directories.
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-level-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_savedRoot = engine::FileUtils::getInstance()->getResourceRoot();
        m_savedPopup = engine::FileUtils::getInstance()->isPopupNotify();
        engine::FileUtils::getInstance()->setPopupNotify(false);
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        engine::FileUtils::getInstance()->setPopupNotify(m_savedPopup);
        std::filesystem::remove_all(m_dir);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = m_dir / name;
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before a caller gets the path.
        std::ofstream(path) << text;
        return path.string();
    }

    std::filesystem::path m_dir;
    std::string m_savedRoot;
    bool m_savedPopup = true;
};

// Level files store every value as text; the tag is free text.
constexpr const char* kLevelPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>tag</key><string>first steps</string>
  <key>element</key>
  <array>
    <dict>
      <key>id</key><string>00001</string>
      <key>px</key><string>300</string><key>py</key><string>100</string>
      <key>angle</key><string>0</string><key>sx</key><string>4</string><key>sy</key><string>1</string>
      <key>arc_start</key><string>0</string><key>arc_end</key><string>0</string>
    </dict>
    <dict>
      <key>id</key><string>01000</string>
      <key>px</key><real>120</real><key>py</key><integer>110</integer>
      <key>angle</key><string>0</string><key>sx</key><string>1</string><key>sy</key><string>1</string>
      <key>arc_start</key><string>0</string><key>arc_end</key><string>0</string>
    </dict>
    <dict>
      <key>id</key><string>02050</string>
      <key>px</key><string>500</string><key>py</key><string>100</string>
      <key>angle</key><string>0</string><key>sx</key><string>1</string><key>sy</key><string>1</string>
      <key>arc_start</key><string>0</string><key>arc_end</key><string>0</string>
    </dict>
  </array>
</dict>
</plist>
)";

TEST_F(CNLevelFileTest, ReadsAFileByPathOrResourceName) {
    const std::string path = write("level012.plist", kLevelPlist);
    const CNLevelData byPath = CNLoadLevelFile(path);
    // The message is evaluated only when the expectation fails, so problems[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(byPath.problems.empty()) << byPath.problems[0].message;
    EXPECT_EQ(byPath.tag, "first steps");
    EXPECT_EQ(byPath.mainLines.size(), 3u);
    // Scale 4 makes the half length 256, so the piece runs from 300 - 256 to 300 + 256.
    EXPECT_EQ(byPath.mainLines[0], (CNLineTag{{44, 100}, {556, 100}, kCNLineKindGround}));
    // The start's coordinates are stored as a real and an integer while the other elements use
    // text, so both forms are covered in one file.
    EXPECT_EQ(byPath.bikePosition, (engine::Vec2{120, 114.5f}));
    EXPECT_EQ(byPath.flagPosition, (engine::Vec2{500, 100}));
    EXPECT_EQ(byPath.finishKind, 5);

    // The bare file name used below has to be found through the resource root, so the root is
    // pointed at this test's directory.
    engine::FileUtils::getInstance()->setResourceRoot(m_dir.string());
    const CNLevelData byName = CNLoadLevelFile(CNLevelFileName(0, 12));
    EXPECT_EQ(byName.mainLines, byPath.mainLines);
}

TEST_F(CNLevelFileTest, MissingAndBrokenFilesAreReported) {
    const CNLevelData missing = CNLoadLevelFile((m_dir / "level999.plist").string());
    ASSERT_EQ(kindsOf(missing), std::vector<Kind>{Kind::FileUnreadable});
    EXPECT_TRUE(missing.problems[0].raisesAssertion);
    EXPECT_FALSE(missing.elementsRead);

    // The first 400 characters end inside the first element, after the tag and with the array
    // still open. The file must be rejected as a whole, without keeping what came before the cut.
    const std::string truncated = std::string(kLevelPlist).substr(0, 400);
    const CNLevelData broken = CNLoadLevelFile(write("broken.plist", truncated));
    EXPECT_EQ(kindsOf(broken), std::vector<Kind>{Kind::FileUnreadable});
    EXPECT_FALSE(broken.elementsRead);
}

} // namespace
