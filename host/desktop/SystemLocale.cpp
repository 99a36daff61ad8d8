/*
 * Derives a lower-case language and an upper-case country from POSIX-style locale names.
 * fromEnvironment picks the variable and parse takes its value apart; whatever does not fit is
 * left at its default.
 */
#include "SystemLocale.h"

#include <cctype>
#include <cstdlib>

namespace {

bool allLetters(std::string_view text) {
    for (const char c : text) {
        // The cast matters: isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

std::string cased(std::string_view text, bool upper) {
    std::string result(text);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        c = static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
    }
    return result;
}

} // namespace

SystemLocale SystemLocale::parse(std::string_view name) {
    SystemLocale locale;
    // language[_territory][.codeset][@modifier]
    const std::size_t end = name.find_first_of(".@");
    // "de_AT.UTF-8@euro" is cut to "de_AT", giving "de" and "AT". "C" and "POSIX" fail the length
    // check below, and a malformed country still leaves the language set.
    const std::string_view head = name.substr(0, end);
    const std::size_t underscore = head.find('_');
    const std::string_view language = head.substr(0, underscore);
    if ((language.size() == 2 || language.size() == 3) && allLetters(language)) {
        locale.language = cased(language, false);
        if (underscore != std::string_view::npos) {
            const std::string_view country = head.substr(underscore + 1);
            if (country.size() == 2 && allLetters(country)) {
                locale.country = cased(country, true);
            }
        }
    }
    return locale;
}

SystemLocale SystemLocale::fromEnvironment(const std::function<const char*(const char*)>& getenv) {
    // The first non-empty variable decides, even if it yields no language: LC_ALL=C hides
    // LANG=de_DE.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv ? getenv(variable) : std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return parse(value);
        }
    }
    return {};
}
