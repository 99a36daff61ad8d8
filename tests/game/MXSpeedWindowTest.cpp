/*
 * Checks a sliding window of speeds against a plain reference that keeps the same speeds in a
 * deque and sums them afresh for each mean. Both receive the same pushes, and the deque drops its
 * oldest speed once it exceeds the window's size, so the two hold the same speeds in the same
 * order. The means are compared by bit pattern, which pins down the order of the additions and not
 * just the value.
 */
#include "MXSpeedWindow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace {

/// The mean as the zoom has always taken it: the window walked oldest to newest in single
/// precision, over the count.
float walkedMean(const std::deque<float>& window) {
    if (window.empty()) {
        return 0;
    }
    float sum = 0;
    for (float speed : window) {
        sum += speed;
    }
    return sum / static_cast<float>(window.size());
}

struct SpeedRun {
    const char* name;
    std::vector<float> speeds;
};

std::vector<float> randomSpeeds(unsigned seed, std::size_t count, float low, float high) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> speed(low, high);
    std::vector<float> speeds(count);
    for (float& s : speeds) {
        s = speed(random);
    }
    return speeds;
}

// Speeds whose running sums round at nearly every step: the order of the additions shows in
// the last bits of the mean.
std::vector<float> mixedMagnitudes() {
    std::vector<float> speeds;
    // Near 18 neighbouring floats are about 1.9e-6 apart, so the second speed already rounds: 18 +
    // 1e-6 becomes roughly 18.0000019. The denormal term is plain zero whenever i is a multiple of
    // 7.
    for (int i = 0; i < 250; ++i) {
        const float tiny = std::numeric_limits<float>::denorm_min() * float(i % 7);
        speeds.push_back(i % 5 == 0   ? 18.0f
                         : i % 5 == 1 ? 1e-6f * float(i)
                         : i % 5 == 2 ? tiny
                                      : 0.1f * float(i % 13));
    }
    return speeds;
}

TEST(MXSpeedWindowTest, MeanHasTheBitsOfTheWalkFromOldestToNewestAtEveryPush) {
    const std::vector<SpeedRun> runs = {
        {"riding", randomSpeeds(1, 400, 0.0f, 18.0f)},
        {"crawling", randomSpeeds(2, 130, 0.0f, 0.05f)},
        {"mixed magnitudes", mixedMagnitudes()},
        {"shorter than the window", randomSpeeds(3, 17, 0.0f, 18.0f)},
        {"exactly one window", randomSpeeds(4, 60, 3.0f, 18.0f)},
        {"standing still", std::vector<float>(90, 0.0f)},
    };
    for (const SpeedRun& run : runs) {
        SCOPED_TRACE(run.name);
        MXSpeedWindow window;
        std::deque<float> walked;
        EXPECT_EQ(window.mean(), 0.0f);
        for (std::size_t i = 0; i < run.speeds.size(); ++i) {
            window.push(run.speeds[i]);
            walked.push_back(run.speeds[i]);
            if (walked.size() > MXSpeedWindow::kSize) {
                walked.pop_front();
            }
            ASSERT_EQ(window.count(), walked.size()) << "push " << i;
            // Comparing as integers allows no tolerance and tells -0 from +0. A total kept by
            // adding the new speed and subtracting the leaving one would carry old rounding errors
            // into later means and drift from the walk.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(window.mean()),
                      std::bit_cast<std::uint32_t>(walkedMean(walked)))
                << "push " << i << ": " << window.mean() << " against " << walkedMean(walked);
        }
    }
}

TEST(MXSpeedWindowTest, ClearStartsAnEmptyWindowThatFillsAgain) {
    const std::vector<float> before = randomSpeeds(5, 97, 0.0f, 18.0f);
    const std::vector<float> after = randomSpeeds(6, 150, 0.0f, 18.0f);
    MXSpeedWindow window;
    for (float speed : before) {
        window.push(speed);
    }
    window.clear();
    EXPECT_EQ(window.count(), 0u);
    EXPECT_EQ(window.mean(), 0.0f);
    // The reference starts empty while the window has 97 pushes behind it, so a speed that
    // outlived clear() would show in the first means compared below.
    std::deque<float> walked;
    for (std::size_t i = 0; i < after.size(); ++i) {
        window.push(after[i]);
        walked.push_back(after[i]);
        if (walked.size() > MXSpeedWindow::kSize) {
            walked.pop_front();
        }
        ASSERT_EQ(std::bit_cast<std::uint32_t>(window.mean()),
                  std::bit_cast<std::uint32_t>(walkedMean(walked)))
            << "push " << i;
    }
    EXPECT_EQ(window.count(), MXSpeedWindow::kSize);
}

} // namespace
