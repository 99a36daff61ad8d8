/*
 * Checks FileUtils against real files: how names are looked up, how missing files are reported,
 * how files are written, moved aside and tidied up, and how property lists are parsed. Each test
 * works in the writable directory of its own NullPlatform, with the resource root placed inside
 * it. That platform also records message boxes and log lines, which the tests read alongside the
 * returned values. FileUtils is a singleton whose settings outlast a test, so the fixture saves
 * them first and puts them back at the end.
 */
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::Value;

// Parent directories are made first because an ofstream does not create them. The stream is a
// temporary, closed at the end of its statement, so the file is complete when the function
// returns. Binary mode keeps line endings as given.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileUtilsTest : public testing::Test {
protected:
    // The directory is taken straight from the platform and not through getWritablePath(), whose
    // first call for a directory tidies it up; the test of stale files needs that first call for
    // itself.
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_files = FileUtils::getInstance();
        m_savedRoot = m_files->getResourceRoot();
        m_savedDirectory = m_files->getResourceDirectory();
        m_savedPopup = m_files->isPopupNotify();
        // Sits inside the writable directory, so removing that directory clears the resources too.
        // It also counts as one entry when a test lists the directory.
        m_root = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(m_root);
        m_files->setResourceRoot(m_root.string());
        m_files->setResourceDirectory("");
        m_files->setPopupNotify(true);
    }
    void TearDown() override {
        m_files->setResourceRoot(m_savedRoot);
        m_files->setResourceDirectory(m_savedDirectory);
        m_files->setPopupNotify(m_savedPopup);
        engine::Platform::setCurrent(nullptr);
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }

    engine::NullPlatform m_platform;
    FileUtils* m_files = nullptr;
    fs::path m_root;
    std::string m_savedRoot, m_savedDirectory;
    bool m_savedPopup = true;
};

TEST_F(FileUtilsTest, SubDirectoryIsSearchedBeforeTheRoot) {
    writeFile(m_root / "both.txt", "root");
    writeFile(m_root / "iphone/both.txt", "iphone");
    writeFile(m_root / "rootOnly.txt", "root only");
    writeFile(m_root / "iphone/font/glyphs.txt", "nested");

    m_files->setResourceDirectory("iphone");
    EXPECT_EQ(m_files->getResourceDirectory(), "iphone");
    EXPECT_EQ(m_files->getStringFromFile("both.txt"), "iphone");
    // This file is not in the iphone directory, so the lookup falls back to the root.
    EXPECT_EQ(m_files->getStringFromFile("rootOnly.txt"), "root only");
    EXPECT_EQ(m_files->fullPathForFilename("font/glyphs.txt"),
              (m_root / "iphone/font/glyphs.txt").string());
    EXPECT_TRUE(m_files->isFileExist("font/glyphs.txt"));

    m_files->setResourceDirectory("");
    EXPECT_EQ(m_files->getStringFromFile("both.txt"), "root");
    // Without the sub-directory only the root's font/glyphs.txt would match, and the file exists
    // under iphone alone.
    EXPECT_FALSE(m_files->isFileExist("font/glyphs.txt"));
    // A full path handed out comes back unchanged and still finds the file.
    const std::string full = m_files->fullPathForFilename("both.txt");
    EXPECT_EQ(m_files->fullPathForFilename(full), full);
    // The failed isFileExist above raised no message box: asking is not treated as an error.
    EXPECT_TRUE(m_platform.messageBoxes().empty());
}

TEST_F(FileUtilsTest, MissingFileShowsOneMessageBoxUnlessQuiet) {
    EXPECT_FALSE(m_files->getStringFromFile("nothing.plist").has_value());
    ASSERT_EQ(m_platform.messageBoxes().size(), 1u);
    EXPECT_EQ(m_platform.messageBoxes()[0].title, "Error");
    EXPECT_NE(m_platform.messageBoxes()[0].message.find("nothing.plist"), std::string::npos);

    // Resolving first and then reading the full path reports the file once, not twice.
    m_platform.clearRecords();
    const std::string full = m_files->fullPathForFilename("nothing.plist");
    // A name found nowhere resolves to its place under the root instead of an empty string. That
    // lookup already shows the message box, so reading the returned path adds none.
    EXPECT_EQ(full, (m_root / "nothing.plist").string());
    EXPECT_FALSE(m_files->getValueMapFromFile(full).has_value());
    EXPECT_EQ(m_platform.messageBoxes().size(), 1u);

    m_platform.clearRecords();
    m_files->setPopupNotify(false);
    EXPECT_FALSE(m_files->getDataFromFile("nothing.plist").has_value());
    EXPECT_TRUE(m_platform.messageBoxes().empty());
    // A directory is not a file.
    fs::create_directories(m_root / "adir");
    EXPECT_FALSE(m_files->isFileExist("adir"));
    EXPECT_FALSE(m_files->getStringFromFile("adir").has_value());
}

TEST_F(FileUtilsTest, ReadsAreBinarySafeAndWritesReplaceWholeFiles) {
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // six bytes are a, NUL, b, CR, LF and 0xff.
    const std::string bytes("a\0b\r\n\xff", 6);
    // The name is appended directly, so the writable path has to end with a separator.
    const std::string target = m_files->getWritablePath() + "game.json";
    EXPECT_EQ(m_files->getWritablePath(), m_platform.writableDirectory());
    ASSERT_TRUE(m_files->writeStringToFile(bytes, target));
    EXPECT_EQ(m_files->getStringFromFile(target), bytes);
    const auto data = m_files->getDataFromFile(target);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->size(), 6u);
    EXPECT_EQ((*data)[5], 0xff);

    // Shorter than the first content, so any bytes left over from it would show after "short".
    ASSERT_TRUE(m_files->writeStringToFile("short", target));
    EXPECT_EQ(m_files->getStringFromFile(target), "short");
    // Nothing but the target is left in the directory.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         fs::directory_iterator(m_platform.writableDirectory())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2); // game.json and Resources

    // A missing parent directory is not created; the write reports failure instead.
    EXPECT_FALSE(m_files->writeStringToFile("x", m_platform.writableDirectory() + "no/such/dir/f"));
}

// Mixes the value types on purpose: px is a number written as a string, py an integer, angle a
// real, flip a boolean and blob raw data.
const char* kXmlPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>tag</key><string>hills</string>
  <key>element</key>
  <array>
    <dict>
      <key>id</key><string>00001</string>
      <key>px</key><string>100.5</string>
      <key>py</key><integer>-50</integer>
      <key>angle</key><real>12.25</real>
      <key>flip</key><true/>
    </dict>
  </array>
  <key>blob</key><data>AAEC</data>
</dict>
</plist>
)";

// Shared by the XML and the binary test so that both forms must yield the same values. It returns
// void because ASSERT_EQ needs that.
void expectLevel(const engine::ValueMap& root) {
    const Value level(root);
    EXPECT_EQ(level["tag"].asString(), "hills");
    const auto& elements = level["element"].asValueVector();
    ASSERT_EQ(elements.size(), 1u);
    const Value& e = elements[0];
    // The leading zeros must survive, so the id may not pass through a number on the way.
    EXPECT_EQ(e["id"].asString(), "00001");
    EXPECT_FLOAT_EQ(e["px"].asFloat(), 100.5f);
    EXPECT_EQ(e["py"].getType(), Value::Type::Integer);
    EXPECT_EQ(e["py"].asString(), "-50");
    EXPECT_EQ(e["angle"].asString(), "12.25");
    EXPECT_TRUE(e["flip"].asBool());
    // The data comes back as a string of three bytes, the first of them NUL, hence the explicit
    // length.
    EXPECT_EQ(level["blob"].asString(), std::string("\0\1\2", 3));
}

TEST_F(FileUtilsTest, OpeningTheWritableDirectoryRemovesOnlyStaleTemporaryFiles) {
    const fs::path directory = m_platform.writableDirectory();
    // Two minutes back is old enough to count as left behind; a file written just now is not.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    // To be removed, a name must end in ".tmp-" and six letters or digits, and the file must be
    // old. So "notes.tmp-abc" stays for having three characters, "odd.tmp-ab_cd!" for having
    // others among its six, and the ".txt" one for what follows them. Two of the entries qualify,
    // the number the log line must give.
    const Case cases[] = {
        {"game.json.tmp-Ab12Cd", true, true},
        {"0cc175b9c0f1b6a831c399e269772661.tmp-zz09ZZ", true, true},
        {"device-id.tmp-QWERTY", false, false}, // a writer may still be at it
        {"game.json", true, false},
        {"notes.tmp-abc", true, false},
        {"odd.tmp-ab_cd!", true, false},
        {"game.json.tmp-Ab12Cd.txt", true, false},
        {"UserDefault.sqlite.corrupt-1700000000", true, false},
        {"UserDefault.sqlite-wal", true, false}, // the settings' last flushes may live here
        {"UserDefault.sqlite-shm", true, false},
    };
    for (const Case& c : cases) {
        writeFile(directory / c.name, "left behind");
        if (c.old) {
            // Set after writing, since writing stamps the file with the current time.
            fs::last_write_time(directory / c.name, old);
        }
    }
    fs::create_directories(directory / "folder.tmp-ABCDEF");
    // The folder's name and age would both qualify, so it stays only because it is not a regular
    // file.
    fs::last_write_time(directory / "folder.tmp-ABCDEF", old);

    // This first call for the directory is what sets off the removal.
    EXPECT_EQ(m_files->getWritablePath(), directory.string());
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(directory / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(directory / "folder.tmp-ABCDEF"));
    ASSERT_EQ(m_platform.logLines().size(), 1u);
    EXPECT_NE(m_platform.logLines()[0].find("Removed 2 temporary file"), std::string::npos);

    // Once per directory: later calls do not look again.
    writeFile(directory / "later.tmp-AAAAAA", "");
    fs::last_write_time(directory / "later.tmp-AAAAAA", old);
    m_files->getWritablePath();
    // Both name and age would qualify, so the file's survival shows that the second call did not
    // look through the directory.
    EXPECT_TRUE(fs::exists(directory / "later.tmp-AAAAAA"));
}

TEST_F(FileUtilsTest, FilesMovedAsideEachKeepANameOfTheirOwn) {
    // The clock stands still, so all moves fall in the same second and need numbers to tell them
    // apart. The half second is cut off in the name.
    m_platform.setNow(1700000000.5);
    const fs::path file = fs::path(m_platform.writableDirectory()) / "notes.json";
    const fs::path stem = file.string() + ".broken-1700000000";
    writeFile(stem.string() + "-3", "kept by hand earlier"); // a name that is taken is skipped
    // The first move gets the plain name and the second gets "-2". The third finds "-2" and "-3"
    // taken and gets "-4".
    const std::vector<std::pair<std::string, fs::path>> expected = {
        {"first", stem}, {"second", stem.string() + "-2"}, {"third", stem.string() + "-4"}};
    for (const auto& [text, name] : expected) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        const std::optional<std::string> kept = FileUtils::moveAside(file.string(), ".broken");
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, name.string());
        EXPECT_FALSE(fs::exists(file));
    }
    // Checked after all the moves, so that a later one overwriting an earlier file would be
    // noticed.
    for (const auto& [text, name] : expected) {
        EXPECT_EQ(m_files->getStringFromFile(name.string()), text) << "nothing is replaced";
    }
    EXPECT_EQ(m_files->getStringFromFile(stem.string() + "-3"), "kept by hand earlier");

    // The last round moved the file away, so there is nothing left to move.
    std::string error;
    EXPECT_FALSE(FileUtils::moveAside(file.string(), ".broken", &error).has_value());
    EXPECT_FALSE(error.empty()) << "a missing file stays missing, with the reason";
}

TEST_F(FileUtilsTest, ReadsXmlAndBinaryPropertyLists) {
    writeFile(m_root / "level012.plist", kXmlPlist);
    const auto xml = m_files->getValueMapFromFile("level012.plist");
    ASSERT_TRUE(xml.has_value());
    expectLevel(*xml);

    // The binary form is made here from the same XML, so the two inputs cannot drift apart.
    plist_t parsed = nullptr;
    plist_from_xml(kXmlPlist, static_cast<uint32_t>(std::strlen(kXmlPlist)), &parsed);
    ASSERT_NE(parsed, nullptr);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(parsed, &binary, &length);
    plist_free(parsed);
    ASSERT_NE(binary, nullptr);
    // Built with the length because binary property lists contain NUL bytes.
    writeFile(m_root / "level300.plist", std::string(binary, length));
    std::free(binary);
    const auto bin = m_files->getValueMapFromFile("level300.plist");
    ASSERT_TRUE(bin.has_value());
    expectLevel(*bin);
}

TEST_F(FileUtilsTest, BrokenPropertyListsGiveNothing) {
    // In order: empty, no property list at all, a header with nothing usable behind it, a
    // well-formed list whose root is an array and not a dictionary, and two documents cut off
    // midway.
    const std::string cases[] = {
        "",
        "garbage",
        "bplist00 truncated",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x",
        std::string(kXmlPlist).substr(0, 300),
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(FileUtils::valueMapFromPlistData(
                         reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
                         .has_value())
            << bytes;
    }
    // A binary dictionary whose UTF-16 key "a\0" holds a NUL character (libplist would abort).
    const std::uint8_t nulKey[] = {
        'b',  'p',  'l',  'i',  's',  't', '0', '0', // header
        0xd1, 0x01, 0x02,                            // { object 1: object 2 }
        0x62, 0x00, 'a',  0x00, 0x00,                // UTF-16 "a\0"
        0x51, 'v',                                   // "v"
        0x08, 0x0b, 0x10,                            // offsets of the three objects
        0,    0,    0,    0,    0,    0,   1,   1,
        0,    0,    0,    0,    0,    0,   0,   3, // trailer: sizes, object count,
        0,    0,    0,    0,    0,    0,   0,   0,
        0,    0,    0,    0,    0,    0,   0,   18, // top object, table offset
    };
    EXPECT_FALSE(FileUtils::valueMapFromPlistData(nulKey, sizeof nulKey).has_value());
    std::uint8_t plainKey[sizeof nulKey];
    std::memcpy(plainKey, nulKey, sizeof nulKey);
    // Byte 15 is the low half of the key's second UTF-16 unit: 8 header bytes, 3 for the
    // dictionary, 1 marker, then units at 12-13 and 14-15. Changing it alone turns the key into
    // "ab", and the list then parses, which shows that the NUL was the sole reason for refusing
    // it.
    plainKey[15] = 'b';
    const auto parsed = FileUtils::valueMapFromPlistData(plainKey, sizeof plainKey);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(Value(*parsed)["ab"].asString(), "v");

    writeFile(m_root / "broken.plist", "<plist><dict><key>");
    EXPECT_FALSE(m_files->getValueMapFromFile("broken.plist").has_value());
    // Unlike the calls above, this one goes through a file, and the failure must also leave a line
    // in the log.
    EXPECT_FALSE(m_platform.logLines().empty());
}

} // namespace
