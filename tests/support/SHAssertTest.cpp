/*
 * Checks an assertion that reports a failed condition and lets the program go on. The macro yields
 * the condition's value, and the failure text goes to the installed handler or, without one, to a
 * message box of the current platform. The fixture installs a NullPlatform whose recorded boxes
 * the tests read.
 */
#include "SHAssert.h"

#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using SHSupports::SHAssert;

namespace {

class SHAssertTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Platform::setCurrent(&m_platform); }
    // Handler and platform outlive a single test. A test that stops early could otherwise leave a
    // handler that refers to its destroyed local vector.
    void TearDown() override {
        SHAssert::setHandler({});
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }
    engine::NullPlatform m_platform;
};

int guarded(const int* value) {
    // The check does not stop execution, so the caller must return itself before the dereference
    // below.
    if (!SH_ASSERT(value != nullptr)) {
        return -1;
    }
    return *value;
}

} // namespace

TEST_F(SHAssertTest, FailedCheckShowsTheAssertBoxAndGoesOn) {
    // The assertion has to stay on the line directly after this one, or the expected number is
    // wrong.
    const int line = __LINE__ + 1;
    const bool result = SH_ASSERT(1 + 1 == 3);
    EXPECT_FALSE(result);
    ASSERT_EQ(m_platform.messageBoxes().size(), 1u);
    EXPECT_EQ(m_platform.messageBoxes()[0].title, "Assert error");
    // TestBody is the method GoogleTest generates around a test's body.
    EXPECT_EQ(m_platform.messageBoxes()[0].message,
              std::string(__FILE__) + " function:TestBody line:" + std::to_string(line));

    EXPECT_TRUE(SH_ASSERT(2 > 1));
    EXPECT_EQ(m_platform.messageBoxes().size(), 1u);
}

TEST_F(SHAssertTest, CallersCanReturnRightAfterTheCheck) {
    const int seven = 7;
    EXPECT_EQ(guarded(&seven), 7);
    EXPECT_EQ(guarded(nullptr), -1);
    ASSERT_EQ(m_platform.messageBoxes().size(), 1u);
    EXPECT_NE(m_platform.messageBoxes()[0].message.find(" function:guarded line:"),
              std::string::npos);
}

TEST_F(SHAssertTest, ReplaceableHandlerGetsTheTextAndConditionIsEvaluatedOnce) {
    std::vector<std::string> texts;
    SHAssert::setHandler([&texts](const std::string& text) { texts.push_back(text); });
    int evaluations = 0;
    // The increment makes this 1 == 0, which fails; a second evaluation would leave the counter at
    // 2.
    SH_ASSERT(++evaluations == 0);
    EXPECT_EQ(evaluations, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(m_platform.messageBoxes().empty());
    EXPECT_EQ(SHAssert::format("a.cpp", "run", 12), "a.cpp function:run line:12");
    // Null names print as empty text.
    EXPECT_EQ(SHAssert::format(nullptr, nullptr, 0), " function: line:0");

    // An empty handler brings the message box back.
    SHAssert::setHandler({});
    SHAssert::fail("b.cpp", "f", 3);
    ASSERT_EQ(m_platform.messageBoxes().size(), 1u);
    EXPECT_EQ(m_platform.messageBoxes()[0].message, "b.cpp function:f line:3");
    SHAssert::fail("c.cpp", "g", 4, "no ground under the start");
    ASSERT_EQ(m_platform.messageBoxes().size(), 2u);
    EXPECT_EQ(m_platform.messageBoxes()[1].message,
              "c.cpp function:g line:4\nno ground under the start");
}
