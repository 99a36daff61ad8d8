/*
 * Checks how SHLanguages turns .string files into a key-to-text table and picks the table and
 * pictures for the device language. The parse tests hand text straight to the parser, with no
 * files or platform. The fixture tests write files into a temporary resource root, set a language
 * code on a NullPlatform and fetch the current languages through load. That object outlives a
 * single call, so it is purged before each load and around each test.
 */
#include "SHLanguages.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Table = std::map<std::string, std::string>;

Table parse(const std::string& text) {
    Table table;
    SHLanguages::parseLanguageText(text, table);
    return table;
}

// One text and the whole table it must give, so an unexpected extra entry fails the comparison as
// well.
struct ParseCase {
    const char* what;
    std::string text;
    Table expected;
};

TEST(SHLanguagesParseTest, EntriesCommentsAndOddShapes) {
    const ParseCase cases[] = {
        {"plain entry with a comment line",
         "// greetings\n\"Hello\" = \"Bonjour\";\n",
         {{"Hello", "Bonjour"}}},
        {"a ';' inside a value cuts it", "\"A\" = \"one; two\";", {{"A", "one"}}},
        {"later entries replace earlier ones",
         "\"K\" = \"first\";\n\"K\" = \"second\";",
         {{"K", "second"}}},
        {"no character between key and value quotes", "\"K\"\"V\";", {}},
        {"any separator between the quotes", "\"K\"->\"V\";", {{"K", "V"}}},
        {"line breaks stay in the text",
         "\"Two\nlines\" = \"Deux\nlignes\";",
         {{"Two\nlines", "Deux\nlignes"}}},
        {"entry without ';' runs to the end", "\"K\" = \"V\"", {{"K", "V"}}},
        {"empty value is an entry without a value", "\"K\" = \"\";", {}},
        {"quote followed by ';' is skipped", "\";\"K\" = \"V\";", {{"K", "V"}}},
        {"lone quote at the end", "\"K\" = \"V\";\"", {{"K", "V"}}},
        {"no quotes at all", "just a comment; nothing else\n", {}},
        {"empty text", "", {}},
        {"unicode text is kept byte for byte", "\"Exit\" = \"退出\";", {{"Exit", "退出"}}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parse(c.text), c.expected) << c.what;
    }
}

TEST(SHLanguagesParseTest, OverlongEntryIsCutAndItsTailIsNotReadAsEntries) {
    const std::string longValue(SHLanguages::kMaxEntryLength + 100, 'x');
    // Inside the over-long entry's tail sits text that looks like another entry.
    const std::string text = "\"Long\" = \"" + longValue + "\"Fake\" = \"no\";\"Next\" = \"yes\";";
    const Table table = parse(text);
    ASSERT_EQ(table.count("Long"), 1u);
    // The limit counts from after the opening quote and leaves room for one character less than
    // kMaxEntryLength. The nine characters Long" = " come first, so the value keeps
    // kMaxEntryLength - 10 of its x's.
    EXPECT_EQ(table.at("Long").size(),
              SHLanguages::kMaxEntryLength - 1 - std::string("Long\" = \"").size());
    // Skipping runs to the ';' after "no", which drops Fake; parsing resumes there and finds Next.
    EXPECT_EQ(table.count("Fake"), 0u);
    EXPECT_EQ(table.at("Next"), "yes");
}

TEST(SHLanguagesParseTest, LanguageCodesAndFileNames) {
    const std::pair<const char*, int> codes[] = {
        {"zh", SHLanguages::kChinese}, {"ja", SHLanguages::kJapanese},
        {"ko", SHLanguages::kKorean},  {"en", SHLanguages::kEnglish},
        {"fr", SHLanguages::kFrench},  {"ru", SHLanguages::kRussian},
        {"xx", SHLanguages::kEnglish}, {"", SHLanguages::kEnglish},
    };
    for (const auto& [code, type] : codes) {
        EXPECT_EQ(SHLanguages::languageTypeForCode(code), type) << code;
    }
    EXPECT_STREQ(SHLanguages::fileNameForLanguage(SHLanguages::kChinese), "zh.string");
    EXPECT_STREQ(SHLanguages::fileNameForLanguage(SHLanguages::kJapanese), "ja.string");
    EXPECT_STREQ(SHLanguages::fileNameForLanguage(SHLanguages::kKorean), "ko.string");
    // German has a type of its own but shares the English file.
    EXPECT_STREQ(SHLanguages::fileNameForLanguage(SHLanguages::kGerman), "en.string");
}

/// A fresh resource root with language files of our own, and a platform whose language the
/// test picks.
class SHLanguagesTest : public ::testing::Test {
protected:
    // The order matters: the root is derived from the platform's writable directory, and the purge
    // comes last so that the first lookup sees the new root. The old root is kept because
    // FileUtils is shared by the whole process.
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_root = m_platform.writableDirectory() + "Resources/";
        std::filesystem::create_directories(m_root + "iphone/pop");
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(m_root);
        files->setResourceDirectory("iphone");
        SHLanguages::purgeCurLanguages();
    }
    // Global state is put back before m_platform is destroyed with the fixture, so no pointer to
    // it stays registered. The error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        SHLanguages::purgeCurLanguages();
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        engine::FileUtils::getInstance()->setResourceDirectory("");
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }

    // The temporary stream is closed at the end of the statement, so the text is written out
    // before the next load. Binary mode keeps line ends unchanged.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_root + name, std::ios::binary) << text;
    }

    // Both the new code and the purge must come before curLanguages; without the purge the table
    // for the earlier language would be returned.
    SHLanguages* load(const char* languageCode) {
        m_platform.setLanguageCode(languageCode);
        SHLanguages::purgeCurLanguages();
        return SHLanguages::curLanguages();
    }

    engine::NullPlatform m_platform;
    std::string m_root;
    std::string m_oldRoot;
};

TEST_F(SHLanguagesTest, LooksUpTheDeviceLanguageAndFallsBackToTheKey) {
    write("en.string", "/* English */\n\"Hello\" = \"Hello!\";\n");
    write("zh.string", "\"Hello\" = \"你好\";\n\"Empty\" = \"\";\n");
    SHLanguages* zh = load("zh");
    EXPECT_EQ(zh->getLanguageType(), SHLanguages::kChinese);
    EXPECT_EQ(zh->valueForString("Hello"), "你好");
    EXPECT_EQ(zh->valueForString("Bye"), "Bye");
    EXPECT_EQ(zh->valueForString("Empty"), "Empty");
    // The table is read from the root, and the sub-directory is left as it was.
    EXPECT_EQ(engine::FileUtils::getInstance()->getResourceDirectory(), "iphone");
}

TEST_F(SHLanguagesTest, MissingOrEmptyFileFallsBackToEnglish) {
    write("en.string", "\"Hello\" = \"Hello!\";\n");
    EXPECT_EQ(load("ja")->valueForString("Hello"), "Hello!");
    // This file exists but holds no entries, which counts the same as a missing one.
    write("ko.string", "");
    EXPECT_EQ(load("ko")->valueForString("Hello"), "Hello!");
    // A language file in the sub-directory is not the table.
    write("iphone/zh.string", "\"Hello\" = \"wrong place\";\n");
    EXPECT_EQ(load("zh")->valueForString("Hello"), "Hello!");
    EXPECT_EQ(load("de")->getLanguageType(), SHLanguages::kGerman);
    EXPECT_EQ(SHLanguages::curLanguages()->valueForString("Hello"), "Hello!");
}

TEST_F(SHLanguagesTest, NoFilesAtAllGiveTheKeys) {
    // Pop-ups are switched on so that the empty message box list at the end means something: the
    // missing tables were not reported to the user.
    engine::FileUtils::getInstance()->setPopupNotify(true);
    SHLanguages* languages = load("zh");
    EXPECT_EQ(languages->size(), 0u);
    EXPECT_EQ(languages->valueForString("Request has been sent"), "Request has been sent");
    EXPECT_TRUE(m_platform.messageBoxes().empty());
}

TEST_F(SHLanguagesTest, LanguageSpecificPictures) {
    write("iphone/pop/ok_1.png", "png bytes");
    // The variant name puts the language code before the extension: ok_1.png becomes ok_1-zh.png.
    // Pictures are looked up in the iphone sub-directory, unlike the tables, which come from the
    // root.
    write("iphone/pop/ok_1-zh.png", "png bytes");
    write("iphone/pop/ok_1-ja.png", "");
    write("iphone/pop/ok_1-ko.png", "png bytes");
    write("iphone/pop/ok_2-zh.png", "png bytes");

    struct Case {
        const char* language;
        const char* path;
        std::string expected;
    };
    // A usable variant gives its full path; otherwise the path comes back as it was passed, even
    // if no such picture exists: pop/ok_2.png has no plain file, and English still gets that name.
    const Case cases[] = {
        {"zh", "pop/ok_1.png", m_root + "iphone/pop/ok_1-zh.png"},
        {"zh", "pop/missing.png", "pop/missing.png"},
        {"zh", "pop/noextension", "pop/noextension"},
        {"ja", "pop/ok_1.png", "pop/ok_1.png"}, // the Japanese variant is empty
        {"ko", "pop/ok_1.png", "pop/ok_1.png"}, // Korean has no picture variants
        {"en", "pop/ok_2.png", "pop/ok_2.png"},
        {"zh", "pop/ok_2.png", m_root + "iphone/pop/ok_2-zh.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.language)->valueForFile(c.path), c.expected)
            << c.language << " " << c.path;
    }
    EXPECT_TRUE(m_platform.messageBoxes().empty());
}

} // namespace
