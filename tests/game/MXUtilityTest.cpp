/*
 * Checks the title, node-scaling and resource-directory helpers of MXUtility. The two title tests
 * complement each other: one pins chosen levels to exact strings, the other walks whole scenes and
 * compares the full set of titles with what the tracks should hold. The scaling test keeps one
 * node whose scale carries over from call to call, so the order of its steps matters. The
 * directory test works on the shared FileUtils instance and sets its directory again when done.
 */
#include "MXUtility.h"
#include "CNCommon.h"
#include "MXInfo.h"

#include "engine/FileUtils.h"
#include "engine/Node.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Scene and level count from zero and the titles from one. Both tracks share the level index, so
// index and number drift apart: in scene 0, level 11 is "1-S1" and level 12 is "1-12".
struct TitleCase {
    int scene;
    int level;
    const char* full;
    const char* button;
};

TEST(MXUtilityTitleTest, EveryTrackHasItsTitles) {
    const TitleCase cases[] = {
        {0, 0, "1-1", "01"},      {0, 9, "1-10", "10"},     {0, 10, "1-11", "11"},
        {0, 11, "1-S1", "s-1"},   {0, 12, "1-12", "12"},    {0, 38, "1-25", "25"},
        {0, 39, "1-S15", "s-15"}, {1, 0, "2-1", "01"},      {1, 1, "2-S1", "s-1"},
        {1, 28, "2-15", "15"},    {1, 29, "2-S15", "s-15"}, {2, 5, "3-S3", "s-3"},
        {2, 6, "3-4", "04"},      {3, 0, "4-1", "01"},      {3, 29, "4-S15", "s-15"},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(MXUtility::getStageLevelTitle(c.scene, c.level), c.full)
            << c.scene << "/" << c.level;
        EXPECT_EQ(MXUtility::getLevelTitle(c.scene, c.level), c.button)
            << c.scene << "/" << c.level;
    }
}

TEST(MXUtilityTitleTest, EachSceneNumbersBothTracksWithoutGapsOrRepeats) {
    for (int s = 0; s < kCNSceneAmount; ++s) {
        std::set<std::string> expected;
        // With the 15 special levels this makes 40 titles for scene 0 and 30 for the others.
        const int normal = s == 0 ? 25 : 15;
        for (int n = 1; n <= normal; ++n) {
            expected.insert(std::to_string(s + 1) + "-" + std::to_string(n));
        }
        for (int n = 1; n <= 15; ++n) {
            expected.insert(std::to_string(s + 1) + "-S" + std::to_string(n));
        }
        std::set<std::string> titles;
        for (int l = 0; l < kCNLevelAmount[s]; ++l) {
            const std::string title = MXUtility::getStageLevelTitle(s, l);
            // A repeated title collapses in the set; with as many levels as expected titles, it
            // then shows up as a missing one.
            titles.insert(title);
            // The special mark and the special track agree.
            EXPECT_EQ(title.find("-S") != std::string::npos, MXInfo::isSpecialLevel(s, l)) << title;
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(MXUtility::getLevelTitle(s, l).rfind("s-", 0) == 0,
                      MXInfo::isSpecialLevel(s, l))
                << title;
        }
        EXPECT_EQ(titles, expected) << "scene " << s;
    }
}

TEST(MXUtilityTest, ScaleNodeFitsTheNodeIntoTheSize) {
    engine::Node* node = engine::Node::create();
    node->retain();
    node->setContentSize({80, 40});
    // The ratios are 40/80 = 0.5 and 40/40 = 1; the smaller one goes to both axes, so the node
    // keeps its shape.
    MXUtility::scaleNode(node, {40, 40});
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    MXUtility::scaleNode(node, {160, 200});
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);

    // A node without content (a picture that failed to load) keeps its scale.
    node->setContentSize({0, 40});
    // A width of 0 has no usable ratio, so the 2.0 left by the step before must survive.
    MXUtility::scaleNode(node, {40, 40});
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    MXUtility::scaleNode(nullptr, {40, 40});
    node->release();
    engine::AutoreleasePool::current().drain();
}

TEST(MXUtilityTest, ResourceDirectoryIsIphoneWhateverTheFlag) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (bool flag : {true, false}) {
        // Cleared on both passes, or the second flag could succeed on the value the first one
        // left.
        files->setResourceDirectory("");
        MXUtility::setResourceDirectory(flag);
        EXPECT_EQ(files->getResourceDirectory(), "iphone");
    }
    files->setResourceDirectory("");
}

} // namespace
