#include "SystemLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(SystemLocaleTest, ReadsLanguageAndCountryFromLocaleNames) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en", "US"},
        {"de_CH.utf8@euro", "de", "CH"},
        {"zh_CN", "zh", "CN"},
        {"JA_jp.eucJP", "ja", "JP"},
        {"ko", "ko", ""},
        {"fil_PH", "fil", "PH"},
        {"sr_RS@latin", "sr", "RS"},
        {"C", "en", ""},
        {"C.UTF-8", "en", ""},
        {"POSIX", "en", ""},
        {"", "en", ""},
        {"es_419", "es", ""},
        {"1x_YY", "en", ""},
        {"pt_BRA", "pt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemLocale locale = SystemLocale::parse(c.name);
        EXPECT_EQ(locale.language, c.language);
        EXPECT_EQ(locale.country, c.country);
    }
}

TEST(SystemLocaleTest, TakesTheFirstSetOfLcAllLcMessagesAndLang) {
    std::map<std::string, std::string> environment;
    const auto getenv = [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found != environment.end() ? found->second.c_str() : nullptr;
    };
    EXPECT_EQ(SystemLocale::fromEnvironment(getenv).language, "en");
    environment["LANG"] = "fr_FR.UTF-8";
    EXPECT_EQ(SystemLocale::fromEnvironment(getenv).country, "FR");
    environment["LC_MESSAGES"] = "ja_JP.UTF-8";
    EXPECT_EQ(SystemLocale::fromEnvironment(getenv).language, "ja");
    environment["LC_ALL"] = "";
    EXPECT_EQ(SystemLocale::fromEnvironment(getenv).language, "ja") << "empty counts as unset";
    environment["LC_ALL"] = "ko_KR";
    EXPECT_EQ(SystemLocale::fromEnvironment(getenv).language, "ko");
}

} // namespace
