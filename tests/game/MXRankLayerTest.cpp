// The friend leaderboard of a level against scripted server answers on loopback: the player's
// row and place, the friends in order, the load-more and invite rows, the groups beyond the
// first hundred.

#include "OnlineMenuTestFixture.h"

#include "MXLoadMoreCell.h"
#include "MXRankCell.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"

#include "engine/Sprite.h"

namespace {

constexpr const char* kRankingPath = "/ranking/level/friend/v1.0";

/// One friend of the answer: user id, nick and time in seconds.
struct Friend {
    unsigned uid;
    const char* nick;
    float seconds;
};

std::string rankingAnswer(const std::vector<Friend>& friends, bool hasMore, float rank200 = 1024,
                          float rank300 = 1024, float rank500 = 1024) {
    // Places are numbered from 1 in the order given, so friends are passed fastest first. ME is
    // sent with zeros. The nicks go in unescaped, so they must not contain quotes or backslashes.
    std::string list;
    unsigned place = 1;
    for (const Friend& f : friends) {
        list += std::string(list.empty() ? "" : ",") + R"({"UID":)" + std::to_string(f.uid) +
                R"(,"RANK":)" + std::to_string(place++) + R"(,"COINSGEMS":)" +
                std::to_string(f.seconds) + R"(,"USER_GAMEINFO":{"UID":)" + std::to_string(f.uid) +
                R"(,"NICKNAME":")" + f.nick + R"("}})";
    }
    auto beyond = [](float t) { return R"({"UID":1,"COINSGEMS":)" + std::to_string(t) + "}"; };
    return R"({"RESULT":{"STATUS":1,"MSG":""},"ME":{"RANK":0,"COINSGEMS":0},"RANK100":[)" + list +
           R"(],"HAS_MORE":)" + (hasMore ? "true" : "false") + R"(,"RANK200":)" + beyond(rank200) +
           R"(,"RANK300":)" + beyond(rank300) + R"(,"RANK500":)" + beyond(rank500) + "}";
}

class MXRankLayerTest : public OnlineMenuTest {
protected:
    std::size_t rankingRequests() const { return formsTo(kRankingPath).size(); }

    /// The leaderboard of level 1-(level+1) on the screen, once its first answer has arrived.
    MXRankLayer* openBoard(int level) {
        // Waits in two steps: for the request to reach the server, then for the status to turn 1.
        // A failed request need not bring that status, so the second wait has a limit and the
        // board is returned either way. The null check is an EXPECT because googletest's ASSERT
        // macros can't be used in a function that returns a value.
        SHUI::SHDialogQueue::shareQueue()->insertDialog(
            MXRankDlg::create(0, level, nullptr, nullptr), 0);
        frames(2);
        MXRankLayer* board = onScreen<MXRankLayer>();
        EXPECT_NE(board, nullptr);
        if (board != nullptr) {
            httptest::runFramesUntil([&] { return rankingRequests() > 0; });
            // The answer (or the failure) comes back on a later frame.
            httptest::runFramesUntil([&] { return board->getRanking().status == 1; }, 1.0);
            frames(2);
        }
        return board;
    }

    // Joins rank, name and time with bars. The load-more and invite rows have no such texts and
    // come out as "||", so they are counted here but look alike.
    static std::vector<std::string> rows(MXRankLayer* board) {
        std::vector<std::string> texts;
        const unsigned n = board->numberOfCellsInTableView(board->getTableView());
        for (unsigned r = 0; r < n; ++r) {
            const MXRankLayer::RowTexts t = board->rowTexts(r);
            texts.push_back(t.rank + "|" + t.name + "|" + t.time);
        }
        return texts;
    }
};

TEST_F(MXRankLayerTest, TheHeaderRowFitsItsBandInEveryLanguage) {
    // The background's light band runs from 8 to 52 points below its top.
    constexpr float kBandTop = 8, kBandBottom = 52, kSlack = 0.5f;
    for (const char* language : {"en", "zh", "ja", "ko"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        SHUI::SHDialogQueue::purgeSharedQueue();
        MXRankDlg* dialog = MXRankDlg::create(0, 39, nullptr, nullptr); // level 1-S15
        SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
        frames(kGrowInFrames);
        SHLanguages* texts = SHLanguages::curLanguages();
        engine::Label* title = labelWithText(dialog, texts->valueForString("ranking list"));
        engine::Label* level = labelWithText(dialog, texts->valueForString("Level") + " 1-S15");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(title->getLines().size(), 1u);
        EXPECT_EQ(level->getLines().size(), 1u);
        engine::Node* body = title->getParent();
        const engine::Rect bodyBox = worldBox(body);
        // World y grows upwards, so the band is measured down from the body's top edge. With the
        // slack on both sides it reaches from 7.5 to 52.5 points below that edge: 44 + 2 * 0.5 =
        // 45 points high.
        const engine::Rect band(bodyBox.getMinX(), bodyBox.getMaxY() - kBandBottom - kSlack,
                                bodyBox.size.width, kBandBottom - kBandTop + 2 * kSlack);
        // The two texts count by their ink, the sprites by their whole box. The loop passes over
        // labels because both texts are in the list already.
        std::vector<engine::Rect> parts = {inkBox(level), inkBox(title)};
        for (engine::Node* child : body->getChildren()) {
            if (dynamic_cast<engine::Sprite*>(child) != nullptr &&
                dynamic_cast<engine::Label*>(child) == nullptr) {
                parts.push_back(worldBox(child));
            }
        }
        ASSERT_EQ(parts.size(), 4u) << "the level, the title and the two arrows";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside(parts[i], band)) << i;
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(parts[i].intersectsRect(parts[j])) << i << " over " << j;
            }
        }
    }
}

TEST_F(MXRankLayerTest, LongNamesStayInsideTheirRow) {
    MXRankLayer* board = openBoard(0);
    ASSERT_NE(board, nullptr);
    BKDataRcvLevelRanking answer;
    answer.status = 1;
    // Three lines and more at the row's size.
    const std::vector<std::string> nicks = {"Bo", "Alexandria-Catherine von Hohenberg-Ostwald III",
                                            "佐々木小次郎と宮本武蔵の巌流島の決闘を見た者たち"};
    unsigned uid = 30;
    for (const std::string& nick : nicks) {
        BKDataRankWithin100 entry;
        // uid steps up here, so the time set below is one above the entry's id: the first friend
        // has uid 30 and 31 s. The times rise from entry to entry, which keeps the friends in the
        // order of nicks.
        entry.uid = entry.gameInfo.uid = uid++;
        entry.gameInfo.nick = nick;
        entry.time = static_cast<float>(uid);
        answer.ranks.push_back(entry);
    }
    board->getRankingDidFinished(answer, nullptr);
    frames(2);
    const float rowHeight = board->cellSizeForTable(board->getTableView()).height;
    // Row 0 is the player's own, so the friends begin at row 1 and row r shows nicks[r - 1].
    for (unsigned row = 1; row <= nicks.size(); ++row) {
        auto* cell = dynamic_cast<MXRankCell*>(board->tableCellAtIndex(board->getTableView(), row));
        ASSERT_NE(cell, nullptr);
        const engine::Label* name = cell->getNameLabel();
        SCOPED_TRACE(name->getString());
        EXPECT_EQ(name->getString(), nicks[row - 1]);
        EXPECT_LE(name->getTextSize().height, rowHeight);
        EXPECT_LE(name->getTextSize().width, name->getContentSize().width);
    }
}

TEST_F(MXRankLayerTest, WithoutAnAnswerThePlayerAndTheInviteRowRemain) {
    // No answer is scripted: the server says 404.
    MXRankLayer* board = openBoard(0);
    ASSERT_NE(board, nullptr);
    // With no stored time the player shows "---" at place 1. The single "||" is the invite row; a
    // load-more row would add a second one.
    EXPECT_EQ(rows(board), (std::vector<std::string>{"1|Me|---", "||"}));
    EXPECT_FALSE(board->getHasMore());
}

TEST_F(MXRankLayerTest, ThePlayerIsPlacedAmongFriendsByTheStoredBestTime) {
    // Best times are stored in sixtieths of a second: 21 * 60 = 1260.
    MXInfo::setBestTimeOfLevel(0, 1, 1260); // 21 s
    m_server.setAnswer(
        kRankingPath, 200,
        rankingAnswer(
            {{11, "Ann", 20.5f}, {kPlayerUid, "me on the server", 30}, {12, "Bob", 22.25f}}, true));
    MXRankLayer* board = openBoard(1);
    ASSERT_NE(board, nullptr);
    // 21 s falls between Ann's 20.5 and Bob's 22.25, so the player takes place 2 and Bob moves to
    // 3. The server's own entry for the player, with 30 s and another name, must not show up as a
    // row.
    EXPECT_EQ(rows(board), (std::vector<std::string>{"2|Me|21.00 sec", "1|Ann|20.50 sec",
                                                     "3|Bob|22.25 sec", "||", "||"}));
    EXPECT_TRUE(board->getHasMore());
    EXPECT_EQ(board->getPage(), 1u);

    // The next page is appended and the rows grow.
    m_server.setAnswer(kRankingPath, 200, rankingAnswer({{13, "Cy", 40}}, false));
    // Row 3 comes after the player and two friends, which makes it the load-more row while there
    // are more pages.
    auto* more = dynamic_cast<MXLoadMoreCell*>(board->tableCellAtIndex(board->getTableView(), 3));
    ASSERT_NE(more, nullptr);
    board->loadMore(more);
    httptest::runFramesUntil([&] { return rankingRequests() > 1; });
    httptest::runFramesUntil([&] { return !board->getHasMore(); });
    frames(2);
    // Cy is number 1 in the second answer, yet shows as 4: the places come from the joined list,
    // not from the RANK of a page.
    EXPECT_EQ(rows(board), (std::vector<std::string>{"2|Me|21.00 sec", "1|Ann|20.50 sec",
                                                     "3|Bob|22.25 sec", "4|Cy|40.00 sec", "||"}));
    EXPECT_FALSE(board->getHasMore());
}

TEST_F(MXRankLayerTest, BeyondTheFirstHundredThePlayerShowsAGroup) {
    struct Case {
        float mySeconds;
        const char* rank;
    };
    std::vector<Friend> hundred;
    for (unsigned i = 0; i < 100; ++i) {
        hundred.push_back({100 + i, "F", 10.0f + static_cast<float>(i) * 0.01f});
    }
    int level = 2;
    // The bounds sent are 30, 50 and 80 s. 20 is under the first and gives 100+, 40 lies between
    // 30 and 50 and gives 200+, 60 gives 300+, and 90 is past the last and gives 500+.
    for (const Case& c : {Case{20, "100+"}, Case{40, "200+"}, Case{60, "300+"}, Case{90, "500+"}}) {
        SCOPED_TRACE(c.rank);
        MXInfo::setBestTimeOfLevel(0, level, static_cast<int>(c.mySeconds * 60));
        m_server.setAnswer(kRankingPath, 200, rankingAnswer(hundred, false, 30, 50, 80));
        // Each case takes a level of its own, 2 to 5. The index steps up after the best time has
        // been stored for it, so both use the same level.
        MXRankLayer* board = openBoard(level++);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getRanking().ranks.size(), 100u) << "the player's entry went as the 101st";
        EXPECT_EQ(board->rowTexts(0).rank, c.rank);
        // The old board must be off the screen before the next openBoard, which looks for a board
        // by its type and could pick up this one.
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_scene->removeAllChildren();
        frames(1);
    }
}

} // namespace
