/*
 * Checks how the BKDataGame and BKDataChartboost records go to and from encrypted JSON files in
 * the cache directory. A first call to shareGame loads the file or falls back to defaults, flush
 * writes the record, and resetSingletons drops the loaded objects so that the next call reads from
 * disk again. The device name has to be set before that first call, because the default nick is
 * taken from it. Other tests hand JSON text straight to CJsonSerializer to pin down how odd values
 * are read.
 */
#include "GameTestFixture.h"

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "CJsonSerializer.h"
#include "FJsonSerializer.h"
#include "SHAES.h"
#include "SHCacheManager.h"
#include "SHJson.h"
#include "VelorakBuildSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using SHSupports::SHCacheManager;

// Reads the raw bytes, still encrypted for a record's file. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class BKDataGameTest : public GameTest {
protected:
    /// Puts a "game.json" holding this JSON text, encrypted as the game writes it.
    static void writeGameJson(const std::string& text) {
        // ASSERT_TRUE needs a function returning void, and a failure leaves just this helper: the
        // calling test runs on.
        ASSERT_TRUE(
            SHCacheManager::shareManager()->writeDataForKey(BKDataGame::kFileName, text, true));
    }
    /// The decrypted text of a record's file.
    static std::string readJson(const char* fileName) {
        std::string text;
        // EXPECT_TRUE rather than ASSERT_TRUE, which does not compile in a function that returns a
        // value.
        EXPECT_TRUE(SHCacheManager::shareManager()->getDataForKey(fileName, text, true));
        return text;
    }
};

TEST_F(BKDataGameTest, FirstStartHasTheDefaultsAndNoFile) {
    setDeviceName("Rider's Laptop");
    const BKDataGame* game = BKDataGame::shareGame();
    EXPECT_EQ(game->uid, 0u);
    EXPECT_EQ(game->lives, 5u);
    EXPECT_EQ(game->motoID, 1u);
    EXPECT_EQ(game->characterID, 1u);
    EXPECT_EQ(game->nick, "Rider's Laptop");
    EXPECT_EQ(game->motos, std::vector<unsigned>{1});
    EXPECT_EQ(game->roles, std::vector<unsigned>{1});
    // Loading the defaults writes nothing; the file appears with the flush below.
    EXPECT_FALSE(std::filesystem::exists(cacheFile("game.json")));

    ASSERT_TRUE(game->flush());
    EXPECT_TRUE(std::filesystem::exists(cacheFile("game.json")));
    // The exact text pins the stored format: members in alphabetical order, no spaces, and a
    // newline at the end.
    EXPECT_EQ(readJson("game.json"), "{\"characterID\":1,\"lives\":5,\"motoID\":1,\"motos\":[1],"
                                     "\"nick\":\"Rider's Laptop\",\"roles\":[1],\"uid\":0}\n");
}

TEST_F(BKDataGameTest, RecordSurvivesARestart) {
    BKDataGame* game = BKDataGame::shareGame();
    game->uid = 4711;
    game->lives = 2;
    game->motoID = 3;
    game->characterID = 4;
    // The quotes and the accented letter have to come through JSON escaping and encryption
    // unchanged.
    game->nick = "Ana \"Quick\" Díaz";
    game->motos = {1, 4, 6};
    game->roles = {1, 2};
    ASSERT_TRUE(game->flush());
    // The file is encrypted on disk.
    EXPECT_EQ(fileText(cacheFile("game.json")).find("4711"), std::string::npos);

    // Without the reset shareGame would hand back the object in memory and the file would go
    // unread. The new device name shows up as the nick if the file is not used.
    resetSingletons();
    setDeviceName("another device");
    const BKDataGame* again = BKDataGame::shareGame();
    EXPECT_EQ(again->uid, 4711u);
    EXPECT_EQ(again->lives, 2u);
    EXPECT_EQ(again->motoID, 3u);
    EXPECT_EQ(again->characterID, 4u);
    EXPECT_EQ(again->nick, "Ana \"Quick\" Díaz");
    EXPECT_EQ(again->motos, (std::vector<unsigned>{1, 4, 6}));
    EXPECT_EQ(again->roles, (std::vector<unsigned>{1, 2}));
}

TEST_F(BKDataGameTest, ReadingIsLenientAndFillsWhatIsMissing) {
    // One row: the JSON text and the values each member must have after it is read.
    struct Case {
        const char* what;
        const char* json;
        unsigned uid, lives, moto;
        const char* nick;
        std::vector<unsigned> motos, roles;
    };
    // Text is read by its leading digits, so "3 lives" gives 3 and "2x" gives 2, while "x" gives
    // 0. A member of the wrong kind counts as missing: an object for roles gives the default [1].
    const Case cases[] = {
        {"numbers as strings",
         R"({"uid":"42","lives":"3 lives","motoID":"2x","nick":"n"})",
         42,
         3,
         2,
         "n",
         {1},
         {1}},
        {"empty arrays become [1]",
         R"({"uid":7,"motos":[],"roles":[]})",
         7,
         5,
         1,
         "device",
         {1},
         {1}},
        {"missing members take the defaults", R"({})", 0, 5, 1, "device", {1}, {1}},
        {"null, arrays and objects read as defaults",
         R"({"uid":null,"lives":[3],"motoID":{"a":1},"nick":null})",
         0,
         5,
         1,
         "device",
         {1},
         {1}},
        {"array elements are read leniently",
         R"({"motos":["4",6,true,"x"],"roles":{"a":2}})",
         0,
         5,
         1,
         "device",
         {4, 6, 1, 0},
         {1}},
        {"booleans read as numbers", R"({"lives":true})", 0, 1, 1, "device", {1}, {1}},
    };
    setDeviceName("device");
    for (const Case& c : cases) {
        // A fresh record for each row, so that no value of the row before can pass for one that
        // was read.
        BKDataGame game;
        ASSERT_TRUE(CJsonSerializer::deserialize(&game, c.json)) << c.what;
        EXPECT_EQ(game.uid, c.uid) << c.what;
        EXPECT_EQ(game.lives, c.lives) << c.what;
        EXPECT_EQ(game.motoID, c.moto) << c.what;
        EXPECT_EQ(game.nick, c.nick) << c.what;
        EXPECT_EQ(game.motos, c.motos) << c.what;
        EXPECT_EQ(game.roles, c.roles) << c.what;
    }
}

TEST_F(BKDataGameTest, GameJsonWithAnEmptyMotosArrayReadsBackAsOne) {
    // The same rule as in the table above, but taken through the encrypted file and shareGame
    // instead of the serializer alone.
    writeGameJson("{\"uid\":9,\"motos\":[],\"roles\":[2,3]}\n");
    const BKDataGame* game = BKDataGame::shareGame();
    EXPECT_EQ(game->uid, 9u);
    EXPECT_EQ(game->motos, std::vector<unsigned>{1});
    EXPECT_EQ(game->roles, (std::vector<unsigned>{2, 3}));
}

TEST_F(BKDataGameTest, DamagedFilesLeaveTheDefaultsAndAreKeptAside) {
    struct Case {
        const char* what;
        std::string raw; // bytes of the file as found on disk
    };
    const std::string key = velorak::settings::kFileKey;
    const std::string iv = velorak::settings::kFileIv;
    // The rows fail at different stages: the encrypted array and the cut-off object decrypt with
    // the right key and are turned down as JSON. The length 30 is spelled out because the garbage
    // holds a zero byte, where a plain C string would end.
    const Case cases[] = {
        {"garbage bytes", std::string("\x13\x37garbage, no ciphertext\xff\0tail", 30)},
        {"not a multiple of the block size", std::string(37, 'x')},
        {"plain text instead of ciphertext", "{\"uid\":5,\"lives\":1}"},
        {"JSON that is not an object", SHSupports::SHAES::encrypt("[1,2,3]", key, iv)},
        {"cut-off JSON", SHSupports::SHAES::encrypt("{\"uid\":5,\"li", key, iv)},
        {"written with another key", SHSupports::SHAES::encrypt("{\"uid\":5}", "other key", iv)},
    };
    // Every unreadable file is kept, each under a name of its own: the clock stands still here,
    // so all of them are kept within the same second.
    const auto keptCopies = [&] {
        // Collects contents instead of names, so the test does not depend on what follows the
        // suffix in a kept file's name.
        std::vector<std::string> copies;
        const std::string prefix = cacheFile("game.json") + FJsonSerializer::kUnreadableSuffix;
        for (const auto& entry : std::filesystem::directory_iterator(m_directory)) {
            if (entry.path().string().rfind(prefix, 0) == 0) {
                copies.push_back(fileText(entry.path().string()));
            }
        }
        // Directory iteration has no defined order, so both lists are sorted before they are
        // compared.
        std::sort(copies.begin(), copies.end());
        return copies;
    };
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        resetSingletons();
        {
            // The inner block closes the stream, which puts the bytes on disk before shareGame
            // reads them. Truncating replaces the valid file that the previous row's flush left.
            std::ofstream file(cacheFile("game.json"), std::ios::binary | std::ios::trunc);
            file << c.raw;
        }
        setDeviceName("device");
        BKDataGame* game = BKDataGame::shareGame();
        EXPECT_EQ(game->uid, 0u) << c.what;
        EXPECT_EQ(game->lives, 5u) << c.what;
        EXPECT_EQ(game->nick, "device") << c.what;
        // What the file held is not lost by the next write.
        EXPECT_FALSE(std::filesystem::exists(cacheFile("game.json"))) << c.what;
        // Inserting at the upper bound keeps the list sorted like keptCopies. Copies pile up over
        // the loop, so after the third row three must be there.
        kept.insert(std::upper_bound(kept.begin(), kept.end(), c.raw), c.raw);
        EXPECT_EQ(keptCopies(), kept) << c.what;
        // Writes a new file under the original name; the copies kept aside must not change through
        // it.
        ASSERT_TRUE(game->flush());
        EXPECT_EQ(keptCopies(), kept) << c.what;
    }
    EXPECT_TRUE(m_platform.messageBoxes().empty());
}

TEST_F(BKDataGameTest, SerializerEdgeCases) {
    EXPECT_EQ(
        SHSupports::SHJson::fastString(CJsonSerializer::serialize(std::vector<unsigned>{1, 4, 6})),
        "[1,4,6]\n");
    EXPECT_EQ(SHSupports::SHJson::fastString(CJsonSerializer::serialize(std::vector<unsigned>{})),
              "[]\n");
    EXPECT_TRUE(CJsonSerializer::serialize(nullptr).isNull());

    BKDataGame game;
    EXPECT_FALSE(CJsonSerializer::deserialize(nullptr, "{}"));
    EXPECT_FALSE(CJsonSerializer::deserialize(&game, ""));
    EXPECT_FALSE(CJsonSerializer::deserialize(&game, "{\"uid\":"));
    EXPECT_FALSE(CJsonSerializer::deserialize(&game, "\"text\""));

    // Starts with two old values to show that reading replaces the contents instead of appending.
    // The text "5" reads as 5 and -1 as 0, and a value that is no array leaves the vector empty;
    // the default [1] seen in the records is not applied at this level.
    std::vector<unsigned> values{9, 9};
    CJsonSerializer::deserialize(values, CJsonSerializer::string2JsonObject("[3,\"5\",-1]"));
    EXPECT_EQ(values, (std::vector<unsigned>{3, 5, 0}));
    CJsonSerializer::deserialize(values, CJsonSerializer::string2JsonObject("17"));
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(CJsonSerializer::string2JsonObject("not json").isNull());

    // A null object and a missing file are reported by returning false.
    EXPECT_FALSE(FJsonSerializer::serialize(nullptr, "x.json"));
    EXPECT_FALSE(FJsonSerializer::deserialize(&game, "missing.json"));
}

TEST_F(BKDataGameTest, ChartboostPacingDefaultsAndRoundTrip) {
    BKDataChartboost* pacing = BKDataChartboost::shareChartboost();
    EXPECT_EQ(pacing->switches, 1u);
    EXPECT_FLOAT_EQ(pacing->frozenSwitches, 1.0f);
    EXPECT_FALSE(std::filesystem::exists(cacheFile("chartboost.json")));

    pacing->switches = 4;
    pacing->frozenSwitches = 90.5f;
    ASSERT_TRUE(pacing->flush());
    resetSingletons();
    EXPECT_EQ(BKDataChartboost::shareChartboost()->switches, 4u);
    EXPECT_FLOAT_EQ(BKDataChartboost::shareChartboost()->frozenSwitches, 90.5f);

    // Reading "30.25s" stops at the letter and gives 30.25. Reading an empty object into the same
    // record afterwards brings the defaults back, so switches goes from 2 to 1 instead of keeping
    // its old value.
    BKDataChartboost lenient;
    ASSERT_TRUE(
        CJsonSerializer::deserialize(&lenient, R"({"switches":"2","frozenSwitches":"30.25s"})"));
    EXPECT_EQ(lenient.switches, 2u);
    EXPECT_FLOAT_EQ(lenient.frozenSwitches, 30.25f);
    ASSERT_TRUE(CJsonSerializer::deserialize(&lenient, "{}"));
    EXPECT_EQ(lenient.switches, 1u);
    EXPECT_FLOAT_EQ(lenient.frozenSwitches, 1.0f);
}

} // namespace
