// Local notifications kept in the writable directory: they survive a restart, a plan replaces
// one with the same id, due ones are taken out in order, and a broken file loses nothing.

#include "NotificationStore.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace hosttest;
using Notification = NotificationStore::Notification;

namespace {

class NotificationStoreTest : public EngineTest {
protected:
    std::string path() const { return platform.writableDirectory() + NotificationStore::kFileName; }
    void writeFile(const std::string& text) const { std::ofstream(path()) << text; }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::remove(path());
    }
};

TEST_F(NotificationStoreTest, PlansSurviveARestartAndAnIdIsPlannedOnce) {
    {
        NotificationStore store(path());
        store.load();
        EXPECT_TRUE(store.pending().empty());
        EXPECT_FALSE(std::filesystem::exists(path())) << "loading alone writes nothing";
        store.schedule(1, "", "Are you free now?", 1'700'604'800);
        store.schedule(3, "", "You have just earned a Skip", 1'700'000'500);
        store.schedule(2, "Lives", "Lives are full \"again\"\n\xe2\x9d\xa4", 1'700'000'100);
        store.schedule(1, "", "Come back!", 1'700'700'000); // replaces the first
        EXPECT_TRUE(store.cancel(3));
        EXPECT_FALSE(store.cancel(3));
    }
    NotificationStore restarted(path());
    restarted.load();
    EXPECT_EQ(restarted.pending(),
              (std::vector<Notification>{
                  {2, "Lives", "Lives are full \"again\"\n\xe2\x9d\xa4", 1'700'000'100},
                  {1, "", "Come back!", 1'700'700'000}}));
}

TEST_F(NotificationStoreTest, DueNotificationsComeOutEarliestFirstAndStayGone) {
    NotificationStore store(path());
    store.load();
    store.schedule(5, "", "late", 300);
    store.schedule(6, "", "later", 400);
    store.schedule(7, "", "early", 100);
    store.schedule(8, "", "on time", 200);
    EXPECT_TRUE(store.takeDue(99).empty());
    const std::vector<Notification> due = store.takeDue(300);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].text, "early");
    EXPECT_EQ(due[1].text, "on time");
    EXPECT_EQ(due[2].text, "late");

    NotificationStore restarted(path());
    restarted.load();
    ASSERT_EQ(restarted.pending().size(), 1u);
    EXPECT_EQ(restarted.pending()[0].id, 6);
}

TEST_F(NotificationStoreTest, EveryBrokenFileIsKeptAsideAndTheStoreStartsAfresh) {
    const std::vector<std::string> broken = {"{ not json", "[1, 2, 3]", "{\"notifications\": 7}",
                                             ""};
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        writeFile(text);
        NotificationStore store(path());
        store.load();
        EXPECT_TRUE(store.pending().empty());
        EXPECT_FALSE(std::filesystem::exists(path()));
        store.schedule(1, "", "fresh", 10);
        NotificationStore again(path());
        again.load();
        EXPECT_EQ(again.pending().size(), 1u);
    }
    // One kept file each, in the same second too: a later broken file never replaces an
    // earlier one, so nothing the player had is lost.
    std::multiset<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(platform.writableDirectory())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(NotificationStore::kFileName) + ".broken-", 0) == 0) {
            kept.insert(readFile(entry.path().string()));
        }
    }
    EXPECT_EQ(kept, std::multiset<std::string>(broken.begin(), broken.end()));
}

TEST_F(NotificationStoreTest, EntriesThatMakeNoSenseAreLeftOutAndTheRestKept) {
    writeFile(R"({"notifications": [
        {"id": 1, "title": "", "text": "kept", "due": 100},
        {"id": "2", "text": "id is text", "due": 100},
        {"id": 3, "text": 42, "due": 100},
        {"id": 4, "text": "no due"},
        "not an entry",
        {"id": 5, "text": "no title is fine", "due": 200.0}
    ]})");
    NotificationStore store(path());
    store.load();
    EXPECT_EQ(store.pending(),
              (std::vector<Notification>{{1, "", "kept", 100}, {5, "", "no title is fine", 200}}));
}

} // namespace
