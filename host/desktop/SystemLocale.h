#pragma once

#include <functional>
#include <string>
#include <string_view>

/// The user's language and country as the POSIX locale variables name them
/// ("de_CH.UTF-8@euro" → "de", "CH").
struct SystemLocale {
    /// ISO 639 language code in lower case; "en" when the locale names none ("C", "POSIX").
    std::string language = "en";
    /// ISO 3166 two-letter country code in upper case; empty when the locale names none.
    std::string country;

    /// Reads one locale name such as "pt_BR.utf8".
    static SystemLocale parse(std::string_view name);
    /// The locale of messages: the first set of LC_ALL, LC_MESSAGES and LANG, as the C library
    /// picks it. `getenv` is replaceable for tests.
    static SystemLocale
    fromEnvironment(const std::function<const char*(const char*)>& getenv = nullptr);
};
