/*
 * Checks how a Value of one kind reads as another: a table of scalars is run through the text,
 * integer, real and bool getters, followed by separate tests for number round trips, NaN and
 * containers. Reads that make no sense are expected to give a neutral result such as 0, empty or
 * null, and numbers too large for an int are clamped.
 */
#include "engine/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

struct Conversion {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    Value value;
    std::string text;
    // Fractions are cut toward zero, so -0.75 gives 0, and 5000000000 is clamped to INT32_MAX.
    int integer;
    double real;
    // Does not follow from the integer: -0.75 is true though it reads as 0, and "yes" is true
    // while "abc" is false.
    bool flag;
};

class ValueConversionTest : public testing::TestWithParam<Conversion> {};

TEST_P(ValueConversionTest, EveryScalarReadsAsEveryKind) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asString(), c.text);
    EXPECT_EQ(c.value.asInt(), c.integer);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.real);
    EXPECT_EQ(c.value.asBool(), c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Scalars, ValueConversionTest,
    testing::Values(Conversion{"null", Value(), "", 0, 0.0, false},
                    Conversion{"true", Value(true), "true", 1, 1.0, true},
                    Conversion{"false", Value(false), "false", 0, 0.0, false},
                    Conversion{"negativeInt", Value(-42), "-42", -42, -42.0, true},
                    Conversion{"bigInt", Value(5000000000LL), "5000000000", INT32_MAX, 5e9, true},
                    Conversion{"real", Value(2.5), "2.5", 2, 2.5, true},
                    Conversion{"negativeReal", Value(-0.75), "-0.75", 0, -0.75, true},
                    Conversion{"wholeReal", Value(128.0), "128", 128, 128.0, true},
                    Conversion{"hugeReal", Value(1e300), "1e+300", INT32_MAX, 1e300, true},
                    Conversion{"numberText", Value("  -12.5xyz"), "  -12.5xyz", -12, -12.5, true},
                    Conversion{"zeroText", Value("0"), "0", 0, 0.0, false},
                    Conversion{"yesText", Value("yes"), "yes", 0, 0.0, true},
                    Conversion{"trueText", Value("TRUE"), "TRUE", 0, 0.0, true},
                    Conversion{"wordText", Value("abc"), "abc", 0, 0.0, false},
                    Conversion{"overflowText", Value("99999999999999999999"),
                               "99999999999999999999", INT32_MAX, 1e20, true},
                    Conversion{"emptyText", Value(""), "", 0, 0.0, false}),
    [](const testing::TestParamInfo<Conversion>& info) { return info.param.name; });

TEST(ValueTest, RealsRoundTripThroughText) {
    // Plain equality is meant: the text needs enough digits to identify the exact double, even for
    // 1e-310, which is below the normal range.
    for (double v : {0.1, 1.0 / 3.0, -123456.789012345678, 1e-310, 0.10471975803375244}) {
        EXPECT_EQ(Value(Value(v).asString()).asDouble(), v) << Value(v).asString();
    }
    const float f = 0.3f;
    EXPECT_EQ(Value(Value(double(f)).asString()).asFloat(), f);
}

TEST(ValueTest, NaNReadsAsZeroInteger) {
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    // Converting NaN to an integer is undefined in C++, so the getters have to handle it before
    // any cast.
    EXPECT_EQ(nan.asInt(), 0);
    EXPECT_EQ(nan.asInt64(), 0);
    EXPECT_FALSE(Value("nan").asBool());
}

TEST(ValueTest, ContainersAndWrongKindAccess) {
    Value root(ValueMap{{"element", ValueVector{Value(1), Value("two")}}, {"tag", "t"}});
    EXPECT_EQ(root.getType(), Value::Type::Map);
    EXPECT_EQ(root["element"].asValueVector().size(), 2u);
    EXPECT_EQ(root["element"].asValueVector()[1].asString(), "two");
    EXPECT_TRUE(root["missing"].isNull());
    // Indexing a string yields null, so a chain of lookups can run past a wrong kind without a
    // check at every step.
    EXPECT_TRUE(root["tag"]["deeper"].isNull());
    EXPECT_EQ(root.asString(), "");
    EXPECT_TRUE(root["tag"].asValueMap().empty());

    // Writing through a wrong-kind reference must not leak into later reads.
    Value text("x");
    text.asValueVector().push_back(Value(1));
    EXPECT_TRUE(text.asValueVector().empty());
    EXPECT_TRUE(Value(3).asValueVector().empty());

    // With the right kind the reference is to the real map, so the addition stays.
    root.asValueMap()["added"] = Value(7);
    EXPECT_EQ(root["added"].asInt(), 7);
}

} // namespace
