#pragma once

#include <map>
#include <string>
#include <string_view>

/// The localisation table: every text the player sees is looked up here with its English text
/// as key, and pictures that carry words can have a per-language variant. Loaded once, at first
/// use, from the language file of the device's language at the resource root.
class SHLanguages {
public:
    /// Device languages as the platform reports them. The game has texts for English, Japanese,
    /// Chinese and Korean; every other language reads the English file.
    enum LanguageType : int {
        kEnglish = 0,
        kJapanese = 1,
        kChinese = 2,
        kFrench = 3,
        kItalian = 4,
        kGerman = 5,
        kSpanish = 6,
        kRussian = 7,
        kKorean = 8,
    };

    /// The single instance; the first call loads the table.
    static SHLanguages* curLanguages();
    /// Drops the instance so the next `curLanguages` loads afresh (tests and tools that change
    /// the language or the resources).
    static void purgeCurLanguages();

    /// Reads the language of the current platform and loads its table (replacing the old one).
    void initCurLanguage();

    /// The translation of `key`, or `key` itself when the table has no non-empty value for it.
    std::string valueForString(const std::string& key) const;
    /// The language's own variant of a picture ("pop/ok_1.png" → full path of "pop/ok_1-zh.png")
    /// when the language has pictures and that file exists and is not empty; otherwise `path`.
    std::string valueForFile(const std::string& path) const;

    /// Language type of the loaded table.
    int getLanguageType() const { return m_languageType; }
    /// Number of entries in the table.
    std::size_t size() const { return m_table.size(); }

    /// Language type of a two-letter language code ("zh" → kChinese …; unknown → kEnglish).
    static int languageTypeForCode(std::string_view code);
    /// File name of a language type's table: "zh.string", "ja.string", "ko.string", else
    /// "en.string".
    static const char* fileNameForLanguage(int languageType);
    /// Parses the text of a language file into `table`; later entries replace earlier ones.
    static void parseLanguageText(std::string_view text, std::map<std::string, std::string>& table);

    /// Longest entry, counted from its opening quote to its closing ";". Longer ones are cut.
    static constexpr std::size_t kMaxEntryLength = 10239;

private:
    SHLanguages() = default;

    int m_languageType = kEnglish;
    std::map<std::string, std::string> m_table;
};
