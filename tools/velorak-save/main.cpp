// velorak-save: shows what a Velorak writable directory holds (stored settings, progress, the
// encrypted files, the protected store) and runs the game's own encodings on standard input.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "CJsonSerializer.h"
#include "CNCommon.h"
#include "CommandLine.h"
#include "FJsonSerializer.h"
#include "HeadlessGame.h"
#include "JsonWriter.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXUtility.h"
#include "SHAES.h"
#include "SHBase64.h"
#include "SHCacheManager.h"
#include "SHJson.h"
#include "SHMd5.h"
#include "SHUserDefault.h"
#include "ToolFiles.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

constexpr const char* kSettingsFile = "UserDefault.sqlite";
// SQLite's rollback journal of an older store: a hot one holds the state before an interrupted
// flush.
constexpr const char* kJournalSuffix = "-journal";
// The store's write-ahead log: flushes not yet copied into the database (the game is running,
// or was stopped before it closed the store).
constexpr const char* kLogSuffix = "-wal";
// Set once the first-launch progress values have been written.
constexpr const char* kArchiveVersionKey = "mxArchiveVersion";
// Name part of the copies the stored settings set aside when the database was damaged.
constexpr const char* kCorruptPart = ".corrupt-";
// Most bytes of one of the game's files that are read: far more than the game ever writes.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
// Most bytes of a file's text shown: all of a real file, a bounded look into anything else.
constexpr std::size_t kShownTextBytes = 64 * 1024;
constexpr std::size_t kShownBytesOfUnreadable = 512;
// Most bytes of one stored setting shown: far more than any value the game stores.
constexpr std::size_t kShownSettingBytes = 1024;
// Keys the game keeps in the protected store; their state is reported even when missing.
constexpr const char* kProtectedKeys[] = {"SANDBOX_DEVICE_ID"};

constexpr const char* kHelp =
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
    "                  from them, the protected-store entries, verified or tampered, and\n"
    "                  the copies the game kept aside (damaged settings databases, files\n"
    "                  it could not read). A file that is not JSON is shown only in part.\n"
    "                  DIR is only read, never changed: the settings are inspected on a\n"
    "                  private copy. Quit the game first for a consistent picture.\n"
    "  md5 TEXT        prints the MD5 of TEXT as 32 hex digits (the game's files are named\n"
    "                  by the MD5 of their name: \"md5 game.json\").\n"
    "  encrypt         encrypts standard input as the game's files are encrypted, with this\n"
    "                  build's key and IV.\n"
    "  decrypt         decrypts a file of the game to its text, as the game reads it.\n"
    "                  Fails (exit 1) when the result is not JSON; a result that is not\n"
    "                  even text is not written.\n"
    "  b64 encode      encodes standard input in web-safe Base64 (recordings' samples).\n"
    "  b64 decode      decodes web-safe Base64; decoding stops at the first \"=\" or the\n"
    "                  first character outside the alphabet, as in the game.\n"
    "  --help          shows this text\n"
    "\n"
    "Exit status: 0 on success, 1 when something could not be read, 2 on bad usage.\n";

// All of standard input, or nullopt after saying why it could not be read.
std::optional<std::string> standardInput(const CommandLine& args, const char* command) {
    std::string data;
    std::string error;
    if (!ToolFiles::readStandardInput(data, error)) {
        args.fail(std::string(command) + ": " + error, kExitFailure);
        return std::nullopt;
    }
    return data;
}

int writeStandardOutput(const CommandLine& args, const std::string& data) {
    std::string error;
    return ToolFiles::writeStandardOutput(data, error) ? kExitOk : args.fail(error, kExitFailure);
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
        if (entry.path().filename().string().find(kCorruptPart) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// At most `limit` bytes of `text` for the terminal, saying how much was left out.
void printBounded(const std::string& text, std::size_t limit, bool asciiOnly) {
    const std::string shown = printable(text.substr(0, limit), asciiOnly);
    std::fputs(shown.c_str(), stdout);
    if (shown.empty() || shown.back() != '\n') {
        std::fputc('\n', stdout);
    }
    if (text.size() > limit) {
        std::printf("(%zu more bytes not shown)\n", text.size() - limit);
    }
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
    bool logPresent = false;
    const std::string database = directory + kSettingsFile;
    // The log's shared-memory index is not copied: the copy rebuilds it from the log.
    if (!copyIfPresent(database, scratch + kSettingsFile, present) ||
        (present && !copyIfPresent(database + kJournalSuffix,
                                   scratch + kSettingsFile + kJournalSuffix, journalPresent)) ||
        (present &&
         !copyIfPresent(database + kLogSuffix, scratch + kSettingsFile + kLogSuffix, logPresent))) {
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
    if (logPresent) {
        std::printf("(%s%s present: the game is running or was stopped before it quit; its "
                    "finished flushes are shown)\n",
                    kSettingsFile, kLogSuffix);
    }
    // One line per setting, each cut short when a value is longer than any the game stores.
    std::istringstream dump(settings->dumpAsText());
    for (std::string line; std::getline(dump, line);) {
        std::fputs(printable(line.substr(0, kShownSettingBytes)).c_str(), stdout);
        if (line.size() > kShownSettingBytes) {
            std::printf(" ... (%zu more bytes not shown)", line.size() - kShownSettingBytes);
        }
        std::fputc('\n', stdout);
    }
    printProgress(settings);
    return true;
}

// One encrypted JSON file: its text and the record the game builds from it. False when the file
// is unreadable or the game could not read a record from it.
bool showFile(const CommandLine& args, const char* fileName, IJsonSerializable& record) {
    const SHSupports::SHCacheManager* cache = SHSupports::SHCacheManager::shareManager();
    const std::string path = cache->fullFilePathForURL(fileName);
    std::printf("\n== %s (%s) ==\n", fileName, path.c_str());
    std::error_code error;
    if (!fs::exists(path, error)) {
        std::printf("(not written yet: the game uses its defaults)\n");
        return true;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > kMaxFileBytes) {
        std::printf("(%ju bytes: far larger than any file the game writes; not read)\n", size);
        return false;
    }
    const std::optional<std::string> data = cache->getDataForKey(fileName);
    if (!data) {
        args.fail("cannot read " + path, kExitFailure);
        std::printf("(unreadable)\n");
        return false;
    }
    const std::string text =
        SHSupports::SHAES::decrypt(*data, velorak::settings::kFileKey, velorak::settings::kFileIv);
    const bool readable = CJsonSerializer::deserialize(&record, text);
    if (readable) {
        printBounded(text, kShownTextBytes, false);
    } else {
        // What did not decrypt to JSON is bytes, not text: a short look at them, kept off the
        // terminal's encoding.
        std::printf("(%zu bytes decrypted; the first %zu:)\n", text.size(),
                    std::min(text.size(), kShownBytesOfUnreadable));
        printBounded(text, kShownBytesOfUnreadable, true);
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

// The copies the game kept aside in the directory: settings databases it found damaged and
// files it could not read, each with its size.
void showKeptAside(const std::string& directory) {
    std::printf("\n== Kept-aside copies ==\n");
    const struct {
        std::string prefix;
        std::string what;
    } kinds[] = {
        {std::string(kSettingsFile) + kCorruptPart, "damaged stored settings"},
        {SHSupports::SHCacheManager::keyForURL(BKDataGame::kFileName) +
             FJsonSerializer::kUnreadableSuffix,
         std::string("unreadable ") + BKDataGame::kFileName},
        {SHSupports::SHCacheManager::keyForURL(BKDataChartboost::kFileName) +
             FJsonSerializer::kUnreadableSuffix,
         std::string("unreadable ") + BKDataChartboost::kFileName},
    };
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        for (const auto& kind : kinds) {
            if (name.rfind(kind.prefix, 0) == 0) {
                std::error_code sizeError;
                const std::uintmax_t size = entry.file_size(sizeError);
                found.emplace_back(name, kind.what + ", " +
                                             (sizeError ? std::string("size unknown")
                                                        : std::to_string(size) + " bytes"));
            }
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [name, what] : found) {
        std::printf("%s (%s)\n", printable(name, true).c_str(), what.c_str());
    }
    if (found.empty()) {
        std::printf("(none)\n");
    }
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

int show(const CommandLine& args, const std::string& typed) {
    if (const std::optional<std::string> problem = directoryProblem(typed)) {
        return args.fail(typed + ": " + *problem, kExitFailure);
    }
    // A relative directory is the working directory's, never the resource root's.
    std::string directory = ToolFiles::absolute(typed);
    if (directory.back() != '/') {
        directory += '/';
    }
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        return args.fail(std::string("cannot make a temporary directory: ") + std::strerror(errno),
                         kExitFailure);
    }
    ToolPlatform platform(scratch.path(), directory);
    // The game's start-up would write to the stored settings under inspection: left out.
    const HeadlessGame game(args.tool(), {{}, {}, false}, &platform);
    SHSupports::SHCacheManager::shareManager()->setCachePath(directory);

    std::printf("Directory: %s\n", directory.c_str());
    const bool settingsRead = showSettings(directory, scratch.path(), platform);
    BKDataGame record;
    BKDataChartboost chartboost;
    bool filesRead = showFile(args, BKDataGame::kFileName, record);
    filesRead = showFile(args, BKDataChartboost::kFileName, chartboost) && filesRead;
    showProtectedStore(settingsRead);
    showKeptAside(directory);
    // The copy is closed with the game; nothing was set, so nothing is written.
    return settingsRead && filesRead ? kExitOk : kExitFailure;
}

int encrypt(const CommandLine& args) {
    const std::optional<std::string> data = standardInput(args, "encrypt");
    if (!data) {
        return kExitFailure;
    }
    return writeStandardOutput(args, SHSupports::SHAES::encrypt(*data, velorak::settings::kFileKey,
                                                                velorak::settings::kFileIv));
}

int decrypt(const CommandLine& args) {
    const std::optional<std::string> data = standardInput(args, "decrypt");
    if (!data) {
        return kExitFailure;
    }
    if (data->size() < SHSupports::SHAES::kBlockLength) {
        return args.fail("decrypt: " + std::to_string(data->size()) +
                             " bytes of input; an encrypted file is whole 16-byte blocks",
                         kExitFailure);
    }
    if (data->size() % SHSupports::SHAES::kBlockLength != 0) {
        args.fail("decrypt: the last " +
                      std::to_string(data->size() % SHSupports::SHAES::kBlockLength) +
                      " bytes are not a whole block and are ignored, as the game does",
                  kExitFailure);
    }
    const std::string text =
        SHSupports::SHAES::decrypt(*data, velorak::settings::kFileKey, velorak::settings::kFileIv);
    if (!JsonWriter::isText(text)) {
        return args.fail("decrypt: the result is not text (damaged, written with another key, "
                         "or not a file of the game); nothing written",
                         kExitFailure);
    }
    const int status = writeStandardOutput(args, text);
    if (status == kExitOk && !SHSupports::SHJson::parse(text)) {
        return args.fail("decrypt: the result is text but not JSON; the game would not read it",
                         kExitFailure);
    }
    return status;
}

int base64(const CommandLine& args, const std::string& direction) {
    const std::optional<std::string> input = standardInput(args, "b64");
    if (!input) {
        return kExitFailure;
    }
    const std::string& data = *input;
    if (direction == "encode") {
        return writeStandardOutput(args, SHSupports::SHBase64::base64EncodeWebSafe(data) + "\n");
    }
    // Say where the decoder stopped when it was not at the end (a line break ends it quietly).
    std::size_t end = 0;
    while (end < data.size() && (std::isalnum(static_cast<unsigned char>(data[end])) != 0 ||
                                 data[end] == '-' || data[end] == '_')) {
        ++end;
    }
    if (end < data.size() && data.find_first_not_of("=\r\n", end) != std::string::npos) {
        char where[64];
        std::snprintf(where, sizeof where, "b64 decode: stopped at byte %zu (0x%02x)", end,
                      static_cast<unsigned char>(data[end]));
        args.fail(where, kExitOk);
    }
    return writeStandardOutput(args, SHSupports::SHBase64::base64DecodeWebSafe(data));
}

} // namespace

int main(int argc, char** argv) {
    CommandLine args("velorak-save", kHelp);
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return *status;
    }
    const std::vector<std::string>& words = args.words();
    if (words.empty()) {
        return args.usageError("no command given");
    }
    const std::string& command = words[0];
    const std::size_t operands = words.size() - 1;
    if (command == "show" && operands == 1 && !words[1].empty()) {
        return show(args, words[1]);
    }
    if (command == "md5" && operands == 1) {
        std::printf("%s\n", SHSupports::SHMd5::digestOfString(words[1]).c_str());
        return kExitOk;
    }
    if (command == "encrypt" && operands == 0) {
        return encrypt(args);
    }
    if (command == "decrypt" && operands == 0) {
        return decrypt(args);
    }
    if (command == "b64" && operands == 1 && (words[1] == "encode" || words[1] == "decode")) {
        return base64(args, words[1]);
    }
    if (command == "show" || command == "md5" || command == "encrypt" || command == "decrypt" ||
        command == "b64") {
        return args.usageError("wrong arguments for " + command);
    }
    return args.usageError("unknown command " + command);
}
