/*
 * Picks the device's language once, loads its table of texts and then answers lookups for
 * translated texts and pictures. Creating the shared instance maps the platform's language code to
 * a type, reads the matching file, or the English one if that fails, and parses it into a
 * key-to-text map. Both lookups fall back to their argument, so a missing translation shows the
 * key and a missing picture the default one. The language is not read again until the instance is
 * purged and requested anew.
 */
#include "SHLanguages.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

SHLanguages* g_languages = nullptr;

constexpr const char* kFallbackFile = "en.string";

/// Reads a file at the resource root (never the per-device sub-directory) without the missing-
/// file message box; nullopt when missing, unreadable or empty.
std::optional<std::string> readFromResourceRoot(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string directory = files->getResourceDirectory();
    const bool popup = files->isPopupNotify();
    files->setResourceDirectory("");
    files->setPopupNotify(false);
    // The path must be resolved while the directory is still empty, so both settings are put back
    // after the read.
    std::optional<std::string> text = files->getStringFromFile(files->fullPathForFilename(name));
    files->setPopupNotify(popup);
    files->setResourceDirectory(directory);
    if (text && text->empty()) {
        text.reset();
    }
    return text;
}

/// Splits at double quotes the way strtok does: empty pieces are dropped.
std::vector<std::string_view> splitAtQuotes(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t quote = text.find('"', start);
        const std::size_t end = quote == std::string_view::npos ? text.size() : quote;
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

} // namespace

SHLanguages* SHLanguages::curLanguages() {
    if (g_languages == nullptr) {
        g_languages = new SHLanguages;
        g_languages->initCurLanguage();
    }
    return g_languages;
}

// Pointers obtained earlier dangle after this; the next curLanguages() call builds a new instance
// and rereads the language and its file.
void SHLanguages::purgeCurLanguages() {
    delete g_languages;
    g_languages = nullptr;
}

int SHLanguages::languageTypeForCode(std::string_view code) {
    struct Entry {
        std::string_view code;
        int type;
    };
    // Japanese is not among the engine's usual codes; we add it because the game ships Japanese
    // texts and pictures.
    static constexpr Entry kCodes[] = {
        {"zh", kChinese}, {"en", kEnglish}, {"fr", kFrench}, {"it", kItalian},  {"de", kGerman},
        {"es", kSpanish}, {"ru", kRussian}, {"ko", kKorean}, {"ja", kJapanese},
    };
    // The match is exact and case-sensitive: "zh" gives Chinese, but "zh-Hans" would fall through
    // to English.
    for (const Entry& entry : kCodes) {
        if (entry.code == code) {
            return entry.type;
        }
    }
    return kEnglish;
}

const char* SHLanguages::fileNameForLanguage(int languageType) {
    switch (languageType) {
    case kChinese:
        return "zh.string";
    case kKorean:
        return "ko.string";
    case kJapanese:
        return "ja.string";
    default:
        return kFallbackFile;
    }
}

// The language type stays the device's even when the English texts are loaded, so a Japanese
// device without ja.string shows English texts but still gets "-ja" pictures.
void SHLanguages::initCurLanguage() {
    m_languageType = languageTypeForCode(engine::Platform::current().languageCode());
    m_table.clear();

    const std::string fileName = fileNameForLanguage(m_languageType);
    std::optional<std::string> text = readFromResourceRoot(fileName);
    if (!text && fileName != kFallbackFile) {
        text = readFromResourceRoot(kFallbackFile);
    }
    if (text) {
        parseLanguageText(*text, m_table);
    }
}

void SHLanguages::parseLanguageText(std::string_view text,
                                    std::map<std::string, std::string>& table) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t quote = text.find('"', position);
        if (quote == std::string_view::npos) {
            return;
        }
        // A quote directly before ";" closes an entry rather than opening one. This matters after
        // a text containing ";": "a" = "b;c"; is cut at the first ";" and stores b, and the quote
        // after c is skipped here.
        if (quote + 1 >= text.size() || text[quote + 1] == ';') {
            position = quote + 2;
            continue;
        }
        const std::size_t semicolon = text.find(';', quote + 1);
        const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
        // The entry runs from the quote to its ";"; an over-long one is cut, and reading goes on
        // after its ";" so its tail is not taken for new entries.
        const std::size_t length = std::min(end - quote - 1, kMaxEntryLength - 1);
        position = end + 1;

        const std::vector<std::string_view> pieces = splitAtQuotes(text.substr(quote + 1, length));
        // For "hello" = "bonjour"; the pieces are hello, the " = " between the quotes, and
        // bonjour, hence index 2. An empty text leaves two pieces and is not stored; a repeated
        // key keeps its last text.
        if (pieces.size() >= 3) {
            table[std::string(pieces[0])] = std::string(pieces[2]);
        }
    }
}

std::string SHLanguages::valueForString(const std::string& key) const {
    const auto found = m_table.find(key);
    if (found == m_table.end() || found->second.empty()) {
        return key;
    }
    return found->second;
}

std::string SHLanguages::valueForFile(const std::string& path) const {
    const char* suffix = nullptr;
    if (m_languageType == kJapanese) {
        suffix = "-ja";
    } else if (m_languageType == kChinese) {
        suffix = "-zh";
    } else {
        return path;
    }
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return path;
    }
    // With Japanese, "ui/title.png" becomes "ui/title-ja.png".
    const std::string candidate = path.substr(0, dot) + suffix + path.substr(dot);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const bool popup = files->isPopupNotify();
    files->setPopupNotify(false);
    // The resource directory is left as set here, unlike when reading the texts, so pictures can
    // come from the per-device sub-directory.
    const std::string fullPath = files->fullPathForFilename(candidate);
    files->setPopupNotify(popup);

    // Only a picture that exists and has bytes replaces the default one.
    std::error_code error;
    // The error_code overload reports a missing file through error instead of throwing.
    const auto size = std::filesystem::file_size(fullPath, error);
    if (error || size == 0) {
        return path;
    }
    return fullPath;
}
