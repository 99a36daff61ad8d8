#include "MXPitCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

/// Whether the point lies below a pit, as the bike has always asked: every line, one by one.
bool walkedBelow(const std::vector<CNLineTag>& lines, float x, float y) {
    for (const CNLineTag& pit : lines) {
        const bool leftToRight = !(pit.start.x > pit.end.x);
        const engine::Vec2 p = leftToRight ? pit.start : pit.end;
        const engine::Vec2 q = leftToRight ? pit.end : pit.start;
        if (p.x < x && x < q.x && y < p.y) {
            return true;
        }
    }
    return false;
}

CNLineTag pit(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y1}, kCNLineKindPit};
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The cursor answers as the walk does at every point a ride can bring: along each line set, both
// ways (a bike rolls back), on and next to every end, above and below the lines, and points that
// are not numbers.
TEST(MXPitCursorTest, AnswersAsTheWalkOverEveryLine) {
    const std::vector<std::vector<CNLineTag>> sets = {
        {},
        {pit(100, 50, 200, 50)},
        {pit(200, 50, 100, 80)}, // drawn right to left: the left end's height counts
        {pit(100, 50, 200, 50), pit(300, 40, 420, 90), pit(420, 60, 500, 60)}, // touching ends
        {pit(100, 50, 400, 50), pit(150, 90, 250, 20), pit(200, 70, 300, 70)}, // overlapping
        {pit(100, 50, 100, 90), pit(100, 30, 180, 30)},                        // a vertical one
        {pit(kNaN, 50, 200, 50), pit(100, kNaN, 200, 50), pit(100, 50, kNaN, 50),
         pit(120, 50, 180, 50)},
        {pit(-kInf, 50, 0, 50), pit(10, kInf, kInf, 0)},
        {pit(-0.0f, 10, 5, 10), pit(0.0f, 20, -5, 20)},
    };
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const std::vector<CNLineTag>& lines = sets[s];
        std::vector<float> xs = {-kInf, -1e9f, -5, -0.0f, 0.0f, 1, 1e9f, kInf, kNaN};
        std::vector<float> ys = {-kInf, -100, 0, 1e9f, kInf, kNaN};
        for (const CNLineTag& line : lines) {
            for (const engine::Vec2 end : {line.start, line.end}) {
                xs.insert(xs.end(), {end.x, std::nextafter(end.x, -kInf),
                                     std::nextafter(end.x, kInf), end.x + 7});
                ys.insert(ys.end(), {end.y, std::nextafter(end.y, -kInf),
                                     std::nextafter(end.y, kInf), end.y - 30});
            }
        }
        MXPitCursor cursor;
        cursor.reset(lines);
        // Forwards, backwards, then jumping about: the cursor must not depend on where it was.
        std::vector<float> path = xs;
        std::sort(path.begin(), path.end(), [](float a, float b) { return a < b; });
        path.insert(path.end(), path.rbegin(), path.rend());
        path.insert(path.end(), xs.begin(), xs.end());
        for (const float x : path) {
            for (const float y : ys) {
                ASSERT_EQ(cursor.isBelowAPit(x, y), walkedBelow(lines, x, y))
                    << "set " << s << " x " << x << " y " << y;
            }
        }
    }
}

// Many random lines of a level and a bike riding over them, to and fro.
TEST(MXPitCursorTest, AnswersAsTheWalkAlongRandomLevels) {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> along(0, 5000);
    std::uniform_real_distribution<float> width(-300, 300);
    std::uniform_real_distribution<float> height(0, 600);
    std::uniform_real_distribution<float> roll(-40, 60);
    for (int level = 0; level < 20; ++level) {
        std::vector<CNLineTag> lines;
        const int count = level % 7 * 5;
        for (int i = 0; i < count; ++i) {
            const float x = along(random);
            // Now and then two lines share an end exactly.
            const float x1 = i % 4 == 0 && !lines.empty() ? lines.back().end.x : x + width(random);
            lines.push_back(pit(x, height(random), x1, height(random)));
        }
        MXPitCursor cursor;
        cursor.reset(lines);
        float x = along(random);
        for (int frame = 0; frame < 3000; ++frame) {
            x += roll(random);
            const float y = height(random);
            ASSERT_EQ(cursor.isBelowAPit(x, y), walkedBelow(lines, x, y))
                << "level " << level << " frame " << frame << " x " << x << " y " << y;
            for (const CNLineTag& line : lines) {
                ASSERT_EQ(cursor.isBelowAPit(line.end.x, y), walkedBelow(lines, line.end.x, y));
            }
        }
    }
}

} // namespace
