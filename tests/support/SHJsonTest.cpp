/*
 * Pins down how SHJson reads and writes JSON on top of jsoncpp values. Reading tests turn a text
 * into a Json::Value through parsed, then query it with lenient getters, whose result depends on
 * the stored type and, when nothing usable is there, on the caller's default. Writing tests build
 * a value, write it in the one-line and the styled form, and parse it again to show what survives
 * the round trip.
 */
#include "SHJson.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

using SHSupports::SHJson;

namespace {

// A text that fails to parse marks the test as failed but does not stop it: the null value
// returned instead lets the remaining checks run without touching an empty optional.
Json::Value parsed(const std::string& text) {
    const std::optional<Json::Value> value = SHJson::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Json::Value());
}

} // namespace

TEST(SHJsonTest, ParsesDocumentsAndRejectsWhatIsNotJson) {
    const Json::Value root = parsed("// comment\n{\"a\": [1, 2.5, \"x\"], \"b\": {\"c\": null}}");
    EXPECT_TRUE(root.isObject());
    EXPECT_EQ(SHJson::element(SHJson::member(root, "a"), 2).asString(), "x");

    for (const char* text : {"", "{", "{\"a\":}", "[1,,2]", "nul", "\"open", "{'a':1}"}) {
        std::string error;
        EXPECT_FALSE(SHJson::parse(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(SHJsonTest, DeepNestingIsRejectedWithoutThrowingOrOverflowing) {
    // Deep enough that a parser recursing once per bracket without a limit could exhaust the
    // stack. The brackets balance, so depth is the only reason to refuse the text.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    std::string error;
    EXPECT_FALSE(SHJson::parse(deep, &error).has_value());
    EXPECT_FALSE(error.empty());
    // Within the limit nesting is fine.
    EXPECT_TRUE(SHJson::parse(std::string(500, '[') + std::string(500, ']')).has_value());
}

TEST(SHJsonTest, TextWithEmbeddedNulIsReadWhole) {
    const std::string text("{\"a\":\"x\\u0000y\"}", 16);
    const Json::Value root = parsed(text);
    EXPECT_EQ(SHJson::getString(root, "a"), std::string("x\0y", 3));
}

TEST(SHJsonTest, NumbersReadLenientlyFromEveryKindOfMember) {
    const Json::Value root = parsed(R"({
        "int": 12, "neg": -7, "real": 3.75, "negReal": -3.75, "text": "12", "spaced": "  -34xyz",
        "abc": "abc", "realText": "2.5e1", "empty": "", "yes": true, "no": false, "nil": null,
        "list": [1], "object": {"a": 1}, "big": 1e300, "small": -1e300,
        "huge": 18446744073709551615, "bigText": "99999999999999999999"
    })");
    struct Case {
        const char* key;
        int asInt;
        double asDouble;
    };
    // The default passed below is 99, so a 0 for "abc" or "empty" shows that the member was
    // converted and not replaced by the default. Texts are read up to the first character that
    // does not fit: "2.5e1" gives the integer 2 because reading stops at the point, yet the double
    // 25. Numbers beyond the int range stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"int", 12, 12.0},
        {"neg", -7, -7.0},
        {"real", 3, 3.75},
        {"negReal", -3, -3.75},
        {"text", 12, 12.0},
        {"spaced", -34, -34.0},
        {"abc", 0, 0.0},
        {"realText", 2, 25.0},
        {"empty", 0, 0.0},
        {"yes", 1, 1.0},
        {"no", 0, 0.0},
        {"big", INT_MAX, 1e300},
        {"small", INT_MIN, -1e300},
        {"huge", INT_MAX, 18446744073709551615.0},
        {"bigText", INT_MAX, 1e20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SHJson::getInt(root, c.key, 99), c.asInt) << c.key;
        EXPECT_DOUBLE_EQ(SHJson::getDouble(root, c.key, 99.0), c.asDouble) << c.key;
        // The expected float goes through narrowToFloat because 1e300 does not fit a float, and
        // the C++ standard leaves a plain cast of such a value undefined.
        EXPECT_FLOAT_EQ(SHJson::getFloat(root, c.key, 99.0f), SHJson::narrowToFloat(c.asDouble))
            << c.key;
    }
    // Missing, null, arrays and objects give the default.
    for (const char* key : {"missing", "nil", "list", "object"}) {
        EXPECT_EQ(SHJson::getInt(root, key), 0) << key;
        EXPECT_EQ(SHJson::getInt(root, key, 5), 5) << key;
        EXPECT_EQ(SHJson::getDouble(root, key, 1.5), 1.5) << key;
        EXPECT_EQ(SHJson::getUInt(root, key, 4u), 4u) << key;
        EXPECT_EQ(SHJson::getInt64(root, key, -4), -4) << key;
        EXPECT_EQ(SHJson::getBool(root, key, true), true) << key;
        EXPECT_EQ(SHJson::getString(root, key, "d"), "d") << key;
    }
    EXPECT_FALSE(SHJson::hasMember(root, "missing"));
    EXPECT_FALSE(SHJson::hasMember(root, "nil"));
    EXPECT_TRUE(SHJson::hasMember(root, "list"));
    // Unsigned reads clamp at both ends: -7 becomes 0 instead of wrapping round, and 2^64 - 1
    // becomes UINT_MAX.
    EXPECT_EQ(SHJson::getUInt(root, "neg"), 0u);
    EXPECT_EQ(SHJson::getUInt(root, "huge"), UINT_MAX);
    EXPECT_EQ(SHJson::getInt64(root, "huge"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SHJson::getInt64(root, "small"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SHJson::getInt64(root, "bigText"), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(std::isinf(SHJson::getFloat(root, "big")));
}

TEST(SHJsonTest, BooleansAndTextsReadLeniently) {
    const Json::Value root = parsed(R"({"t": true, "f": false, "zero": 0, "two": 2, "half": 0.5,
        "text": "false", "empty": "", "n": 42, "r": 2.5})");
    EXPECT_TRUE(SHJson::getBool(root, "t"));
    EXPECT_FALSE(SHJson::getBool(root, "f", true));
    EXPECT_FALSE(SHJson::getBool(root, "zero", true));
    EXPECT_TRUE(SHJson::getBool(root, "two"));
    EXPECT_TRUE(SHJson::getBool(root, "half"));
    // Any non-empty string is true, even "false".
    EXPECT_TRUE(SHJson::getBool(root, "text"));
    EXPECT_FALSE(SHJson::getBool(root, "empty", true));

    EXPECT_EQ(SHJson::getString(root, "n"), "42");
    EXPECT_EQ(SHJson::getString(root, "t"), "true");
    // An empty string is a present value, so the default "d" is not used.
    EXPECT_EQ(SHJson::getString(root, "empty", "d"), "");
    EXPECT_EQ(SHJson::textToDouble(SHJson::getString(root, "r")), 2.5);
}

TEST(SHJsonTest, ScalarsAndArraysHaveNoMembers) {
    for (const char* text : {"[1, 2]", "3", "\"s\"", "null", "true"}) {
        const Json::Value root = parsed(text);
        EXPECT_TRUE(SHJson::member(root, "a").isNull()) << text;
        EXPECT_EQ(SHJson::getInt(root, "a", 8), 8) << text;
    }
    const Json::Value list = parsed("[1, 2]");
    EXPECT_TRUE(SHJson::element(list, 2).isNull());
    // An object is not indexed like an array, even when it has a key that spells the index.
    EXPECT_TRUE(SHJson::element(parsed("{\"0\": 1}"), 0).isNull());
}

TEST(SHJsonTest, TextConversionsFollowTheCLibrary) {
    EXPECT_EQ(SHJson::textToInt(" \t+17z"), 17);
    EXPECT_EQ(SHJson::textToInt("0x10"), 0);
    EXPECT_EQ(SHJson::textToInt("-2147483649"), INT_MIN);
    // The literal is split so that \0 ends before the 6; written together, \06 would be a single
    // octal escape. The string is then '5', NUL, '6', and reading stops at the NUL.
    EXPECT_EQ(SHJson::textToInt(std::string("5\0"
                                            "6",
                                            3)),
              5);
    EXPECT_EQ(SHJson::textToDouble(" 1.5e2xyz"), 150.0);
    EXPECT_EQ(SHJson::textToDouble("."), 0.0);
}

TEST(SHJsonTest, WritersGiveStyledAndOneLineTexts) {
    Json::Value value(Json::objectValue);
    value["b"] = 1;
    value["a"] = "x";
    value["list"].append(2.5);
    const std::string fast = SHJson::fastString(value);
    // jsoncpp keeps object members sorted by key, so "a" comes before "b" although it was added
    // later.
    EXPECT_EQ(fast, "{\"a\":\"x\",\"b\":1,\"list\":[2.5]}\n");
    const std::string styled = SHJson::styledString(value);
    EXPECT_NE(styled.find('\n'), styled.size() - 1);
    EXPECT_EQ(parsed(styled), value);
    EXPECT_EQ(parsed(fast), value);
    EXPECT_EQ(styled, value.toStyledString());
}

TEST(SHJsonTest, WrittenTextsKeepEveryByteOfTheirStrings) {
    // UTF-8 stays readable; bytes that are not UTF-8 survive instead of becoming U+FFFD.
    for (const std::string& text :
         {std::string("Ren\xc3\xa9 \xe6\x97\xa5"), std::string("\xff\xfe\x80 bad \xc3"),
          std::string("tab\tquote\"nul\0end", 17)}) {
        Json::Value value(Json::objectValue);
        value["nick"] = text;
        for (const std::string& written :
             {SHJson::fastString(value), SHJson::styledString(value)}) {
            EXPECT_EQ(SHJson::getString(parsed(written), "nick"), text) << written;
        }
    }
    Json::Value value(Json::objectValue);
    value["nick"] = "Ren\xc3\xa9";
    EXPECT_EQ(SHJson::fastString(value), "{\"nick\":\"Ren\xc3\xa9\"}\n");
}

TEST(SHJsonTest, InfinitiesAreWrittenAsTextThatReadsBack) {
    // An out-of-range float read leniently becomes an infinity; jsoncpp alone would write it as
    // 1e+9999, which does not parse, and the next read of the file would lose the whole record.
    Json::Value value(Json::objectValue);
    // 1e60 is beyond the largest float, about 3.4e38, so asFloat returns an infinity, which the
    // value then stores as a double.
    value["frozenSwitches"] = SHJson::asFloat(Json::Value("1e60"));
    value["list"].append(-std::numeric_limits<double>::infinity());
    value["list"].append(std::numeric_limits<double>::quiet_NaN());
    value["plain"] = 2.5;
    for (const std::string& written : {SHJson::fastString(value), SHJson::styledString(value)}) {
        const Json::Value back = parsed(written);
        EXPECT_EQ(SHJson::getFloat(back, "frozenSwitches"), std::numeric_limits<float>::infinity())
            << written;
        // Read as a double, the written number is the finite -DBL_MAX, while the float read above
        // overflows to infinity again. NaN has no such nearest number and comes back as null.
        EXPECT_EQ(SHJson::asDouble(SHJson::element(back["list"], 0)), -DBL_MAX) << written;
        EXPECT_TRUE(SHJson::element(back["list"], 1).isNull()) << written;
        EXPECT_EQ(SHJson::getDouble(back, "plain"), 2.5) << written;
    }
    // The value written from stays as it was.
    EXPECT_TRUE(std::isinf(value["frozenSwitches"].asDouble()));
}
