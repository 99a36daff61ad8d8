/*
 * Feeds literal form bodies to the parser and checks which are refused and what the accepted ones
 * yield. Each body goes through parse first, which undoes the form encoding; the typed readers
 * then judge single fields of the result. A malformed escape thus fails the whole body, while a
 * bad number or a NUL fails only when its field is read.
 */
#include "FormData.h"

#include <gtest/gtest.h>

namespace {

using server::FormData;

struct ParseCase {
    const char* body;
    bool ok;
    const char* name;
    const char* value;
};

TEST(FormData, DecodesStandardFormEncoding) {
    // An absent name reads as an empty string: the empty body parses, and raw("v") on it gives "".
    // Stray separators are skipped, so a=1&&v=2& is accepted, but a parameter without a name, as
    // in =5, fails the body.
    const ParseCase cases[] = {
        {"a=1&b=2", true, "b", "2"},
        {"nickname=My+Phone", true, "nickname", "My Phone"},
        {"nickname=a%26userid%3D5", true, "nickname", "a&userid=5"},
        {"v=%e2%82%ac", true, "v", "\xe2\x82\xac"},
        {"v=", true, "v", ""},
        {"v", true, "v", ""},
        {"a=1&&v=2&", true, "v", "2"},
        {"", true, "v", ""},
        {"v=%", false, "", ""},
        {"v=%4", false, "", ""},
        {"v=%zz", false, "", ""},
        {"=5", false, "", ""},
        // A value that carries "&userid=" unencoded must not replace the real parameter.
        {"userid=7&nickname=a&userid=5", false, "", ""},
    };
    for (const ParseCase& c : cases) {
        std::string error;
        std::optional<FormData> form = FormData::parse(c.body, error);
        ASSERT_EQ(form.has_value(), c.ok) << c.body << " " << error;
        if (form) {
            EXPECT_EQ(form->raw(c.name), c.value) << c.body;
        } else {
            EXPECT_FALSE(error.empty()) << c.body;
        }
    }
}

TEST(FormData, RefusesOversizedBodies) {
    std::string error;
    std::string many;
    // The bound is inclusive: i runs from 0 to kMaxParameters, which makes one parameter too many.
    // The names all differ, so the rule against repeated names cannot be what refuses the body.
    for (std::size_t i = 0; i <= FormData::kMaxParameters; ++i) {
        many += "p" + std::to_string(i) + "=1&";
    }
    EXPECT_FALSE(FormData::parse(many, error));
    EXPECT_FALSE(FormData::parse("v=" + std::string(FormData::kMaxValueBytes + 1, 'x'), error));
}

TEST(FormData, ReadsTypedFields) {
    std::string error;
    std::optional<FormData> form = FormData::parse(
        "n=42&neg=-1&big=99999999999999999999&sp=%2042&hex=0x10&s=61.250000&e=1e2&nan=nan&"
        "inf=inf&t=abc&nul=a%00b&bad=%ff&ctl=a%0Ab&long=abcdef",
        error);
    ASSERT_TRUE(form) << error;
    EXPECT_EQ(form->unsignedNumber("n", 100, error), 42u);
    // With UINT64_MAX as the limit only the format and the type's own range can refuse: a sign, a
    // leading space and 0x10 are not plain decimal digits, and big exceeds 18446744073709551615.
    for (const char* name : {"neg", "big", "sp", "hex", "t", "missing"}) {
        EXPECT_FALSE(form->unsignedNumber(name, UINT64_MAX, error)) << name;
    }
    EXPECT_FALSE(form->unsignedNumber("n", 41, error));
    EXPECT_DOUBLE_EQ(*form->realNumber("s", error), 61.25);
    EXPECT_DOUBLE_EQ(*form->realNumber("e", error), 100.0);
    for (const char* name : {"nan", "inf", "t", "sp", "missing"}) {
        EXPECT_FALSE(form->realNumber(name, error)) << name;
    }
    EXPECT_EQ(form->text("t", 10, true, error), "abc");
    EXPECT_EQ(form->text("missing", 10, false, error), "");
    // The escapes %00, %ff and %0A got through parse; text is where they are refused. The missing
    // field fails because the third argument is true; with false it gave an empty string above.
    for (const char* name : {"nul", "bad", "ctl", "missing"}) {
        EXPECT_FALSE(form->text(name, 10, true, error)) << name;
    }
    EXPECT_FALSE(form->text("long", 5, true, error));
}

TEST(FormData, ReadsIdLists) {
    struct IdCase {
        const char* json;
        std::vector<std::string> ids;
        bool ok;
    };
    // Ids come back as text, quoted or bare, with repeats dropped: [5,5,6] gives 5 and 6. An empty
    // value is refused, although [] is a valid empty list.
    const IdCase cases[] = {
        {"[12,40]\n", {"12", "40"}, true},
        {"[]", {}, true},
        {" [ \"abc\" , 7 ] ", {"abc", "7"}, true},
        {"[5,5,6]", {"5", "6"}, true},
        {"[100000000001]", {"100000000001"}, true},
        {"", {}, false},
        {"[", {}, false},
        {"[1,]", {}, false},
        {"[1 2]", {}, false},
        {"[\"a'b\"]", {}, false},
        {"[1];DROP", {}, false},
        {"{\"a\":1}", {}, false},
        {"[\"unterminated]", {}, false},
    };
    for (const IdCase& c : cases) {
        std::string error;
        std::optional<FormData> form = FormData::parse("ids=" + std::string(c.json), error);
        ASSERT_TRUE(form) << c.json;
        std::optional<std::vector<std::string>> ids = form->idList("ids", 10, error);
        ASSERT_EQ(ids.has_value(), c.ok) << c.json;
        if (ids) {
            EXPECT_EQ(*ids, c.ids) << c.json;
        }
    }
    std::string error;
    std::optional<FormData> tooMany = FormData::parse("ids=[1,2,3,4]", error);
    EXPECT_FALSE(tooMany->idList("ids", 3, error));
}

TEST(FormData, ChecksUtf8) {
    EXPECT_TRUE(server::isCleanUtf8("Ünïcødé 日本 \xF0\x9F\x8F\x8D"));
    // Overlong forms, a surrogate, a code point past U+10FFFF, a cut-off sequence and a stray
    // continuation byte are malformed; the last three strings are well-formed but hold control
    // characters.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3",
                            "\x80", "tab\there", "\x7F", "\xC2\x85"}) {
        EXPECT_FALSE(server::isCleanUtf8(bad)) << bad;
    }
}

} // namespace
