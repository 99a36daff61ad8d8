// velorak-save: shows what a Velorak writable directory holds (stored settings, progress, the
// encrypted files, the protected store) and runs the game's own encodings on standard input.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "CJsonSerializer.h"
#include "CNCommon.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXUtility.h"
#include "SHAES.h"
#include "SHBase64.h"
#include "SHCacheManager.h"
#include "SHJson.h"
#include "SHMd5.h"
#include "SHUserDefault.h"
#include "VelorakBuildSettings.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kSettingsFile = "UserDefault.sqlite";
// SQLite's rollback journal: a hot one holds the state before an interrupted flush.
constexpr const char* kJournalSuffix = "-journal";
// Set once the first-launch progress values have been written.
constexpr const char* kArchiveVersionKey = "mxArchiveVersion";
// Keys the game keeps in the protected store; their state is reported even when missing.
constexpr const char* kProtectedKeys[] = {"SANDBOX_DEVICE_ID"};

void printHelp(std::FILE* out) {
    std::fputs(
        "usage: velorak-save show DIR\n"
        "       velorak-save md5 TEXT\n"
        "       velorak-save encrypt|decrypt   < INPUT > OUTPUT\n"
        "       velorak-save b64 encode|decode < INPUT > OUTPUT\n"
        "\n"
        "Inspects Velorak's saved data, for support and for level makers.\n"
        "\n"
        "  show DIR        prints what the game's writable directory DIR holds: the stored\n"
        "                  settings (key (type) = value), a progress table per level (lock,\n"
        "                  stars, best time in seconds; \"-\" when there is none), the decrypted\n"
        "                  \"game.json\" and \"chartboost.json\" with the record the game reads\n"
        "                  from them, and the protected-store entries, verified or tampered.\n"
        "                  DIR is only read, never changed: the settings are inspected on a\n"
        "                  private copy. Quit the game first for a consistent picture.\n"
        "  md5 TEXT        prints the MD5 of TEXT as 32 hex digits (the game's files are named\n"
        "                  by the MD5 of their name: \"md5 game.json\").\n"
        "  encrypt         encrypts standard input as the game's files are encrypted, with this\n"
        "                  build's key and IV.\n"
        "  decrypt         decrypts a file of the game to its text, as the game reads it.\n"
        "  b64 encode      encodes standard input in web-safe Base64 (recordings' samples).\n"
        "  b64 decode      decodes web-safe Base64; decoding stops at the first \"=\" or the\n"
        "                  first character outside the alphabet, as in the game.\n"
        "  --help          shows this text\n"
        "\n"
        "Exit status: 0 on success, 1 when something could not be read, 2 on bad usage.\n",
        out);
}

int usageError(const char* message, const char* detail = "") {
    std::fprintf(stderr, "velorak-save: %s%s\n\n", message, detail);
    printHelp(stderr);
    return kExitUsage;
}

std::string readStandardInput() {
    std::string data;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        data.append(buffer, n);
    }
    return data;
}

int writeStandardOutput(const std::string& data) {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "velorak-save: cannot write the output: %s\n", std::strerror(errno));
        return kExitFailure;
    }
    return kExitOk;
}

// Bytes that would garble a terminal are shown as \xNN; text and line breaks stay, and so do
// UTF-8 sequences unless everything outside ASCII is to be escaped too.
std::string printable(const std::string& text, bool asciiOnly = false) {
    std::string out;
    for (const unsigned char c : text) {
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f || (asciiOnly && c >= 0x80)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Engine log lines and assertion boxes go to standard error. The work runs on copies in a
// private directory, so its path is shown as the directory under inspection.
class ToolPlatform : public engine::NullPlatform {
public:
    ToolPlatform(const std::string& scratch, std::string inspected)
        : engine::NullPlatform(scratch), m_scratch(scratch), m_inspected(std::move(inspected)) {}

    void log(const std::string& message) override {
        if (m_holding) {
            m_held.push_back(message);
            return;
        }
        std::fprintf(stderr, "velorak-save: %s\n", shown(message).c_str());
    }
    void showMessageBox(const std::string& title, const std::string& message) override {
        std::fprintf(stderr, "velorak-save: [%s] %s\n", title.c_str(), shown(message).c_str());
    }

    /// Holds log lines back (the engine's own account of a damaged store names the copies).
    void holdLog() { m_holding = true; }
    /// Prints the held lines, or drops them, and goes back to printing.
    void releaseLog(bool print) {
        m_holding = false;
        for (const std::string& line : m_held) {
            if (print) {
                log(line);
            }
        }
        m_held.clear();
    }

private:
    std::string shown(std::string message) const {
        for (std::size_t at = 0; (at = message.find(m_scratch, at)) != std::string::npos;) {
            message.replace(at, m_scratch.size(), m_inspected);
            at += m_inspected.size();
        }
        return message;
    }

    std::string m_scratch;
    std::string m_inspected;
    bool m_holding = false;
    std::vector<std::string> m_held;
};

// A fresh private directory, removed with everything in it at the end.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "velorak-save-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern + "/";
        }
    }
    ~ScratchDirectory() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Why a directory cannot be inspected, or nothing when it can.
std::optional<std::string> directoryProblem(const std::string& directory) {
    std::error_code error;
    const fs::file_status status = fs::status(directory, error);
    if (!fs::exists(status)) {
        return std::string("no such directory");
    }
    if (!fs::is_directory(status)) {
        return std::string("not a directory");
    }
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return std::string("cannot read the directory: ") + std::strerror(errno);
    }
    ::closedir(listing);
    return std::nullopt;
}

// Copies a file of the directory into the scratch directory. False with a message when it
// exists but cannot be read; a missing file is not an error.
bool copyIfPresent(const std::string& from, const std::string& to, bool& present) {
    std::error_code error;
    present = fs::exists(from, error);
    if (!present) {
        return true;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "velorak-save: cannot read %s: %s\n", from.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

bool hasSetAsideCopy(const std::string& scratch) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch, error)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void printProgress(engine::UserDefault* settings) {
    std::printf("\n== Progress ==\n");
    if (settings->getIntegerForKey(kArchiveVersionKey, 0) == 0) {
        std::printf("(first-launch values not written yet: the game writes them when it next "
                    "starts; until then missing keys read as open, 0 stars and 0 frames)\n");
    }
    std::printf("%-6s %-6s %-6s %-5s %s\n", "level", "title", "lock", "stars", "best time");
    for (int s = 0; s < kCNSceneAmount; ++s) {
        for (int l = 0; l < kCNLevelAmount[s]; ++l) {
            const int frames = MXInfo::getBestTimeOfLevel(s, l);
            char time[48];
            if (frames == kCNNoBestTime) {
                std::snprintf(time, sizeof time, "-");
            } else {
                std::snprintf(time, sizeof time, "%.2f s (%d frames)",
                              static_cast<double>(MXLevelUILayer::secondsFromFrames(frames)),
                              frames);
            }
            std::printf("%d-%02d   %-6s %-6s %-5d %s\n", s, l,
                        MXUtility::getStageLevelTitle(s, l).c_str(),
                        MXInfo::isLevelUnlocked(s, l) ? "open" : "locked",
                        MXInfo::getStarNumOfLevel(s, l), time);
        }
    }
}

// Stored settings and progress, read from a copy of the database. False when it is unreadable or
// damaged.
bool showSettings(const std::string& directory, const std::string& scratch,
                  ToolPlatform& platform) {
    std::printf("\n== Stored settings (%s) ==\n", kSettingsFile);
    bool present = false;
    bool journalPresent = false;
    const std::string database = directory + kSettingsFile;
    if (!copyIfPresent(database, scratch + kSettingsFile, present) ||
        (present && !copyIfPresent(database + kJournalSuffix,
                                   scratch + kSettingsFile + kJournalSuffix, journalPresent))) {
        std::printf("(unreadable)\n");
        return false;
    }
    if (!present) {
        std::printf("(none: the game has not stored any settings here yet)\n");
        return true;
    }
    platform.holdLog();
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    const bool damaged = hasSetAsideCopy(scratch);
    platform.releaseLog(!damaged);
    if (damaged) {
        std::printf("(damaged: the game would move %s aside and start with default settings)\n",
                    kSettingsFile);
        return false;
    }
    if (journalPresent) {
        // A hot journal is rolled back on the copy, as the game does on its next start.
        std::printf("(%s%s present: a flush was interrupted, or the game is running; shown as the "
                    "game will read it)\n",
                    kSettingsFile, kJournalSuffix);
    }
    std::fputs(settings->dumpAsText().c_str(), stdout);
    printProgress(settings);
    return true;
}

// One encrypted JSON file: its text and the record the game builds from it. False when the file
// is unreadable or the game could not read a record from it.
bool showFile(const char* fileName, IJsonSerializable& record) {
    const SHSupports::SHCacheManager* cache = SHSupports::SHCacheManager::shareManager();
    const std::string path = cache->fullFilePathForURL(fileName);
    std::printf("\n== %s (%s) ==\n", fileName, path.c_str());
    std::error_code error;
    if (!fs::exists(path, error)) {
        std::printf("(not written yet: the game uses its defaults)\n");
        return true;
    }
    const std::optional<std::string> data = cache->getDataForKey(fileName);
    if (!data) {
        std::fprintf(stderr, "velorak-save: cannot read %s\n", path.c_str());
        std::printf("(unreadable)\n");
        return false;
    }
    const std::string text =
        SHSupports::SHAES::decrypt(*data, velorak::settings::kFileKey, velorak::settings::kFileIv);
    const bool readable = CJsonSerializer::deserialize(&record, text);
    // What did not decrypt to JSON is bytes, not text: keep it off the terminal's encoding.
    std::fputs(printable(text, !readable).c_str(), stdout);
    if (text.empty() || text.back() != '\n') {
        std::fputc('\n', stdout);
    }
    if (data->size() % SHSupports::SHAES::kBlockLength != 0) {
        std::printf("(%zu bytes are not whole cipher blocks: the file is damaged)\n", data->size());
    }
    if (!readable) {
        std::printf("(not JSON: damaged or written with another key; the game moves it aside "
                    "and uses its defaults)\n");
        return false;
    }
    std::printf("read as: %s",
                SHSupports::SHJson::fastString(CJsonSerializer::serialize(&record)).c_str());
    return true;
}

// Entries of the protected store: any stored text of the shape {"CODE", "VALUE"}, and the keys
// the game keeps there.
void showProtectedStore(bool settingsRead) {
    std::printf("\n== Protected store ==\n");
    if (!settingsRead) {
        std::printf("(no readable stored settings)\n");
        return;
    }
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    std::vector<std::string> keys;
    for (const std::string& key : settings->keys()) {
        const std::optional<Json::Value> root =
            SHSupports::SHJson::parse(settings->getStringForKey(key.c_str()));
        if (root && SHSupports::SHJson::hasMember(*root, "CODE") &&
            SHSupports::SHJson::hasMember(*root, "VALUE")) {
            keys.push_back(key);
        }
    }
    for (const char* key : kProtectedKeys) {
        if (!settings->hasKey(key)) {
            std::printf("%s: missing\n", key);
        } else if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::printf("%s: wrong format (the game reads it as absent)\n", key);
        }
    }
    for (const std::string& key : keys) {
        const std::optional<std::string> value =
            SHSupports::SHUserDefault::verifyEntry(settings->getStringForKey(key.c_str()));
        if (value) {
            std::printf("%s: verified = %s\n", key.c_str(), printable(*value).c_str());
        } else {
            // A build with another salt sees every entry this way too.
            std::printf("%s: TAMPERED (its digest does not match with this build's salt; the game "
                        "reads it as absent)\n",
                        key.c_str());
        }
    }
}

int show(std::string directory) {
    if (const std::optional<std::string> problem = directoryProblem(directory)) {
        std::fprintf(stderr, "velorak-save: %s: %s\n", directory.c_str(), problem->c_str());
        return kExitFailure;
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "velorak-save: cannot make a temporary directory: %s\n",
                     std::strerror(errno));
        return kExitFailure;
    }
    ToolPlatform platform(scratch.path(), directory);
    engine::Platform::setCurrent(&platform);
    SHSupports::SHCacheManager::shareManager()->setCachePath(directory);

    std::printf("Directory: %s\n", directory.c_str());
    const bool settingsRead = showSettings(directory, scratch.path(), platform);
    BKDataGame game;
    BKDataChartboost chartboost;
    bool filesRead = showFile(BKDataGame::kFileName, game);
    filesRead = showFile(BKDataChartboost::kFileName, chartboost) && filesRead;
    showProtectedStore(settingsRead);

    // Closes the copy; nothing was set, so nothing is written.
    engine::UserDefault::purgeSharedUserDefault();
    engine::Platform::setCurrent(nullptr);
    return settingsRead && filesRead ? kExitOk : kExitFailure;
}

int decrypt() {
    const std::string data = readStandardInput();
    if (data.size() < SHSupports::SHAES::kBlockLength) {
        std::fprintf(stderr,
                     "velorak-save: decrypt: %zu bytes of input; an encrypted file is "
                     "whole 16-byte blocks\n",
                     data.size());
        return kExitFailure;
    }
    if (data.size() % SHSupports::SHAES::kBlockLength != 0) {
        std::fprintf(stderr,
                     "velorak-save: decrypt: the last %zu bytes are not a whole block and are "
                     "ignored, as the game does\n",
                     data.size() % SHSupports::SHAES::kBlockLength);
    }
    return writeStandardOutput(
        SHSupports::SHAES::decrypt(data, velorak::settings::kFileKey, velorak::settings::kFileIv));
}

int base64(const std::string& direction) {
    const std::string data = readStandardInput();
    if (direction == "encode") {
        return writeStandardOutput(SHSupports::SHBase64::base64EncodeWebSafe(data) + "\n");
    }
    // Say where the decoder stopped when it was not at the end (a line break ends it quietly).
    std::size_t end = 0;
    while (end < data.size() && (std::isalnum(static_cast<unsigned char>(data[end])) != 0 ||
                                 data[end] == '-' || data[end] == '_')) {
        ++end;
    }
    if (end < data.size() && data.find_first_not_of("=\r\n", end) != std::string::npos) {
        std::fprintf(stderr, "velorak-save: b64 decode: stopped at byte %zu (0x%02x)\n", end,
                     static_cast<unsigned char>(data[end]));
    }
    return writeStandardOutput(SHSupports::SHBase64::base64DecodeWebSafe(data));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--help") {
        printHelp(stdout);
        return kExitOk;
    }
    if (args.empty()) {
        return usageError("no command given");
    }
    const std::string& command = args[0];
    if (command == "show" && args.size() == 2 && !args[1].empty()) {
        return show(args[1]);
    }
    if (command == "md5" && args.size() == 2) {
        std::printf("%s\n", SHSupports::SHMd5::digestOfString(args[1]).c_str());
        return kExitOk;
    }
    if (command == "encrypt" && args.size() == 1) {
        return writeStandardOutput(SHSupports::SHAES::encrypt(
            readStandardInput(), velorak::settings::kFileKey, velorak::settings::kFileIv));
    }
    if (command == "decrypt" && args.size() == 1) {
        return decrypt();
    }
    if (command == "b64" && args.size() == 2 && (args[1] == "encode" || args[1] == "decode")) {
        return base64(args[1]);
    }
    if (command == "show" || command == "md5" || command == "encrypt" || command == "decrypt" ||
        command == "b64") {
        return usageError("wrong arguments for ", command.c_str());
    }
    return usageError("unknown command ", command.c_str());
}
