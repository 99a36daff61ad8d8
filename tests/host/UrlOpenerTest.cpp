// openURL on the desktop: only http(s) reaches the opener, as one argument, never through a
// shell; refusals and failures are logged without the URL's secrets.

#include "UrlOpener.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hosttest;

namespace {

class UrlOpenerTest : public EngineTest {
protected:
    UrlOpener recordingOpener() {
        return UrlOpener("xdg-open", [this](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return true;
        });
    }
    bool logged(const std::string& part) const {
        for (const std::string& line : platform.logLines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::vector<std::string>> launches;
};

TEST_F(UrlOpenerTest, RefusesEverythingButHttpAndHttps) {
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "velorak://level/1",
        "/usr/bin/xterm",
        "--help",
        "-http://example.com",
        " http://example.com",
        "http://",
        "https:///path-without-host",
        "http://-option.example.com",
        "https://example.com/a b",
        "https://example.com/\nsecond-line",
        "https://example.com/\x7f",
        "https://example.com/\xc3\xa9",
        "http:example.com",
        "https://example.com/" + std::string(UrlOpener::kMaxUrlLength, 'a'),
    };
    UrlOpener opener = recordingOpener();
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(UrlOpener::isOpenable(url));
        EXPECT_FALSE(opener.open(url));
    }
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(logged("openURL: refused"));
}

TEST_F(UrlOpenerTest, HandsWebAddressesToTheOpenerAsOneArgument) {
    const std::string opened[] = {
        "http://example.com",
        "https://velorak.example/app?from=game&v=1.0",
        "HTTPS://Example.COM/Path",
        "http://[::1]:8080/update",
        "https://user@example.com/x;$(reboot)`id`",
    };
    UrlOpener opener = recordingOpener();
    for (const std::string& url : opened) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(opener.open(url));
        ASSERT_FALSE(launches.empty());
        EXPECT_EQ(launches.back(), (std::vector<std::string>{"xdg-open", url}));
    }
}

TEST_F(UrlOpenerTest, LogsLeaveOutCredentialsQueriesAndFragments) {
    const std::string url = "https://name:secret@example.com/reset?token=abc123#frag";
    EXPECT_EQ(UrlOpener::forLog(url), "https://…@example.com/reset?…");
    UrlOpener opener = recordingOpener();
    ASSERT_TRUE(opener.open(url));
    ASSERT_FALSE(opener.open("file:///home/me?token=abc123"));
    for (const std::string& line : platform.logLines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
    }
}

TEST_F(UrlOpenerTest, StartsARealProgramAndReportsOneThatIsMissing) {
    UrlOpener working("true");
    EXPECT_TRUE(working.open("https://example.com/"));
    UrlOpener missing("/nonexistent/velorak-opener");
    EXPECT_FALSE(missing.open("https://example.com/"));
    EXPECT_TRUE(logged("could not start /nonexistent/velorak-opener"));
}

} // namespace
