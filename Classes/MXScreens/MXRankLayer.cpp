/*
 * Shows a level's ranking as a table and merges the player's locally stored best time into the
 * entries received. Entering the scene asks for page 0; the answer goes through
 * getRankingDidFinished, which stores or appends the entries, places the player among them and
 * schedules a table reload. Row 0 is the player, then come the others, then an optional row for
 * more entries and a row for inviting friends. Invitations run through the inherited account
 * binding, whose callbacks schedule their dialogs as later steps.
 */
#include "MXRankLayer.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDialog.h"
#include "BKInterfaceRank.h"
#include "MXInfo.h"
#include "MXLoadMoreCell.h"
#include "MXRankCell.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"

#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kNormalRow = "normal";
constexpr const char* kMoreRow = "more";
constexpr const char* kInviteRow = "invite";
// Both the length limit of the list and the last place shown as an exact number; beyond it the
// player sees a group such as "100+".
constexpr unsigned kListedFriends = 100;
constexpr float kFramesPerSecond = 60;
constexpr engine::Vec2 kInviteIconAt{60, 18};
constexpr float kInviteIconScale = 1.2f;
constexpr const char* kInvitation = "Velorak is awesome, do you want to try it now?";

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

std::string secondsText(float seconds) {
    // snprintf cuts the text to the buffer, so a long translated unit is shortened, not written
    // past the end.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f%s", static_cast<double>(seconds),
                  localText("(sec)").c_str());
    return buffer;
}

std::string avatarOf(unsigned characterId) {
    const BKDataCharacter* rider = BKDataShare::shareData()->getCharacter(characterId);
    // An unknown character gives an empty name, which MXRankCell::setRow turns into the default
    // face.
    return rider != nullptr ? rider->avatarImage : std::string();
}
} // namespace

MXRankLayer* MXRankLayer::create(int sceneIndex, int levelIndex) {
    auto* layer = new MXRankLayer;
    if (!layer->initWithLevel(sceneIndex, levelIndex)) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXRankLayer::MXRankLayer() : MXFacebookBinding(kHeadUrlKey) {}

MXRankLayer::~MXRankLayer() {
    if (m_rankInterface) {
        // The interface is reference counted and may outlive this layer, so it must not keep a
        // pointer to it.
        m_rankInterface->setDelegate(nullptr);
    }
    // The two special cells are retained when made in tableCellAtIndex; these releases balance
    // that.
    if (m_loadMoreCell != nullptr) {
        m_loadMoreCell->release();
    }
    if (m_inviteCell != nullptr) {
        m_inviteCell->release();
    }
}

bool MXRankLayer::initWithLevel(int sceneIndex, int levelIndex) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_sceneIndex = sceneIndex;
    m_levelIndex = levelIndex;
    m_rankInterface = BKInterfaceRank::create();
    return addTable(kTableSize, kTableOrigin);
}

void MXRankLayer::onEnter() {
    engine::Layer::onEnter();
    m_rankInterface->setDelegate(this);
    // m_loadedOnce is set only by a successful answer, so entering again after a failure asks for
    // page 0 once more.
    if (!m_loadedOnce) {
        requestPage(0);
    }
}

void MXRankLayer::onExit() {
    engine::Layer::onExit();
}

void MXRankLayer::requestPage(unsigned page) {
    BKDataSendRanking send;
    send.fillData();
    // Scene and level are packed into one number counted from 1: scene index 2 and level index 4
    // give 3005.
    send.lv = static_cast<unsigned>((m_sceneIndex + 1) * 1000 + (m_levelIndex + 1));
    send.page = page;
    m_rankInterface->getRanking(send);
}

engine::Size MXRankLayer::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned MXRankLayer::numberOfCellsInTableView(engine::TableView*) {
    const unsigned n = static_cast<unsigned>(m_ranking.ranks.size());
    // Without entries there are still the player's row and the invite row.
    if (n == 0) {
        return 2;
    }
    // The n entries normally include the player, who is drawn at row 0, leaving rows 1 to n - 1
    // for the others. With n = 4 and more to load, row 4 is the "more" row and row 5 the invite
    // row, 6 in all.
    return n + 1 + (m_hasMore ? 1 : 0);
}

MXRankLayer::RowTexts MXRankLayer::rowTexts(unsigned row) const {
    RowTexts texts;
    const unsigned n = static_cast<unsigned>(m_ranking.ranks.size());
    if (row == 0) {
        texts.name = localText("Me");
        const int best = MXInfo::getBestTimeOfLevel(m_sceneIndex, m_levelIndex);
        // Best times are stored in frames: 750 frames read as 12.50 seconds, and kNoTimeFrames or
        // above means there is no time yet.
        const std::string stored = best >= kNoTimeFrames
                                       ? "---"
                                       : secondsText(static_cast<float>(best) / kFramesPerSecond);
        if (m_ranking.status == 1 || m_page > 0) {
            texts.time = secondsText(m_ranking.me.time);
            if (m_ranking.me.rank > kListedFriends) {
                // Ranks past 100 hold the first place of a group, set in SortTheInformation, so
                // 201 is shown as "200+".
                const unsigned group = m_ranking.me.rank - 1;
                texts.rank = std::to_string(group) + "+";
            } else {
                texts.rank = std::to_string(m_ranking.me.rank == 0 ? 1 : m_ranking.me.rank);
                texts.time = stored;
            }
        } else {
            texts.rank = "1";
            texts.time = stored;
        }
        return texts;
    }
    if (n == 0 || row >= n + 1) {
        return texts;
    }
    // The player's own entry sits in the list at its place: rows past it show the next entry.
    const bool beforeMe = row < m_ranking.me.rank;
    // With the list A, B, player, C the player's rank is 3: row 2 reads entry 1 (B, place 2) and
    // row 3 reads entry 3 (C, place 4).
    const unsigned entry = beforeMe ? row - 1 : row;
    if (entry >= n) {
        return texts;
    }
    const BKDataRankWithin100& rank = m_ranking.ranks[entry];
    texts.rank = std::to_string(beforeMe ? row : row + 1);
    texts.name = rank.gameInfo.nick;
    texts.time = secondsText(rank.time);
    return texts;
}

engine::TableViewCell* MXRankLayer::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    const unsigned n = static_cast<unsigned>(m_ranking.ranks.size());
    const bool moreRow = n > 0 && m_hasMore && idx == n;
    const bool inviteRow = (n == 0 && idx == 1) || (n > 0 && idx == n + (m_hasMore ? 1 : 0));
    if (moreRow || inviteRow) {
        // A reference to the member, so a cell created below is kept there. Each special row has
        // one lasting cell outside the reuse queue, which preserves its animation state across
        // reloads.
        MXLoadMoreCell*& cell = moreRow ? m_loadMoreCell : m_inviteCell;
        if (cell == nullptr) {
            cell = moreRow ? MXLoadMoreCell::create(localText("More"), "shop/yq_1.png",
                                                    "shop/yq_2.png", kMoreRow)
                           : MXLoadMoreCell::create(localText("Invite friends"), "shop/yq_1.png",
                                                    "shop/yq_2.png", kInviteRow);
            // The member stays null on failure, so a blank cell fills the row now and the next
            // request tries again.
            if (cell == nullptr) {
                return engine::TableViewCell::create();
            }
            cell->retain();
            cell->setDelegate(this);
            cell->setContentSize(kCellSize);
            // The icon is added only while the cell is being made; doing it on each request would
            // stack icons.
            if (inviteRow) {
                if (engine::Sprite* icon = engine::Sprite::create("shop/facebook.png")) {
                    icon->setScale(kInviteIconScale);
                    icon->setPosition(kInviteIconAt);
                    cell->addChild(icon, 3);
                }
            }
        }
        // A special row may still sit in the table at another index: take it out first.
        if (cell->getParent() != nullptr) {
            // The member's retain keeps the cell alive while it has no parent.
            cell->removeFromParentAndCleanup(false);
        }
        return cell;
    }
    auto* cell = dynamic_cast<MXRankCell*>(table->dequeueCell(kNormalRow));
    if (cell == nullptr) {
        cell = MXRankCell::create(kNormalRow);
        if (cell == nullptr) {
            return engine::TableViewCell::create();
        }
        cell->setContentSize(kCellSize);
    }
    const RowTexts texts = rowTexts(idx);
    if (idx == 0) {
        cell->setRow("shop/bd_1.png", texts.rank, texts.name, texts.time,
                     avatarOf(BKDataGame::shareGame()->characterID));
    } else {
        // The same row to entry mapping as in rowTexts; the two must change together, or names and
        // faces would no longer match.
        const bool beforeMe = idx < m_ranking.me.rank;
        const unsigned entry = beforeMe ? idx - 1 : idx;
        const unsigned character = entry < n ? m_ranking.ranks[entry].gameInfo.characterID : 0;
        cell->setRow("shop/bd_2.png", texts.rank, texts.name, texts.time, avatarOf(character));
    }
    return cell;
}

void MXRankLayer::getRankingDidFinished(const BKDataRcvLevelRanking& record, BKNetInterface*) {
    if (m_page == 0) {
        m_ranking = record;
        if (record.status != 1) {
            // A failed first page drops the "more" row. A failed later page, handled below, keeps
            // the list and m_page, so the same page can be asked for again.
            m_hasMore = false;
            scheduleOnce(engine::schedule_selector(&MXRankLayer::CreateTableUI), 0);
            return;
        }
    } else if (record.status != 1) {
        scheduleOnce(engine::schedule_selector(&MXRankLayer::CreateTableUI), 0);
        return;
    }
    m_loadedOnce = true;
    m_hasMore = record.hasMore;
    if (m_page > 0) {
        // Appending comes before SortTheInformation, so the player is placed against the whole
        // merged list and not only the earlier pages.
        InsertRank(record);
    }
    SortTheInformation();
    if (record.hasMore) {
        // m_page is the next page to request and moves on only when the answer promises more.
        ++m_page;
    }
    scheduleOnce(engine::schedule_selector(&MXRankLayer::CreateTableUI), 0);
}

void MXRankLayer::InsertRank(const BKDataRcvLevelRanking& record) {
    m_ranking.ranks.insert(m_ranking.ranks.end(), record.ranks.begin(), record.ranks.end());
}

// Places the player only; the other entries are not reordered, so they are expected fastest first.
void MXRankLayer::SortTheInformation() {
    const float t = static_cast<float>(MXInfo::getBestTimeOfLevel(m_sceneIndex, m_levelIndex)) /
                    kFramesPerSecond;
    m_ranking.me.time = t;
    const unsigned me = BKDataGame::shareGame()->uid;
    std::vector<BKDataRankWithin100>& list = m_ranking.ranks;
    const auto mine = std::find_if(list.begin(), list.end(),
                                   [me](const BKDataRankWithin100& r) { return r.uid == me; });
    // An entry left by the previous pass is removed first, or the player would appear twice after
    // another page arrives.
    if (mine != list.end()) {
        list.erase(mine);
    }
    BKDataRankWithin100 entry;
    entry.uid = me;
    entry.time = t;
    unsigned i = 1;
    bool placed = false;
    for (auto it = list.begin(); it != list.end(); ++it, ++i) {
        // A tie goes to the player: against 10, 12 and 15 seconds, a time of 12 is inserted before
        // the equal entry and gets rank 2.
        if (!(it->time < t)) {
            list.insert(it, entry);
            placed = true;
            break;
        }
    }
    if (!placed) {
        list.push_back(entry);
        // Slower than everyone listed, so the rank is the list's new length.
        i = static_cast<unsigned>(list.size());
    }
    m_ranking.me.rank = i;
    // Drops the last entry, which is the player's own if it was just appended.
    if (list.size() > kListedFriends) {
        list.pop_back();
    }
    if (i > kListedFriends) {
        // The exact place is unknown here, so the group is found from the times at places 200, 300
        // and 500. With 40 seconds at 200 and 45 at 300, a time of 42 gives 201.
        m_ranking.me.rank = t < m_ranking.rank200.time   ? 101
                            : t < m_ranking.rank300.time ? 201
                            : t < m_ranking.rank500.time ? 301
                                                         : 501;
    }
}

void MXRankLayer::CreateTableUI(float) {
    // Each way out of getRankingDidFinished leads here, so the animation started by loadMore stops
    // after a failure too.
    if (m_loadMoreCell != nullptr && m_loadMoreCell->getIsAnimating()) {
        m_loadMoreCell->setIsAnimating(false);
    }
    m_tableView->reloadData();
}

void MXRankLayer::loadMore(MXLoadMoreCell* cell) {
    // Both special cells report here and are told apart by their identifier; anything but the
    // "more" row invites friends.
    if (cell != nullptr && cell->getReuseIdentifier() == kMoreRow) {
        cell->setIsAnimating(true);
        requestPage(m_page);
        return;
    }
    invite();
}

void MXRankLayer::invite() {
    askFriendsOrConnect(localText(kInvitation));
}

void MXRankLayer::accountBindingDidFinish() {
    markConnected();
    // The account is marked at once, while the notification and the friend request wait for the
    // scheduled step.
    scheduleOnce(engine::schedule_selector(&MXRankLayer::SendUI), 0);
}

void MXRankLayer::accountBindingDidFail() {
    scheduleOnce(engine::schedule_selector(&MXRankLayer::ErrorDlg), 0);
}

void MXRankLayer::SendUI(float) {
    engine::NotificationCenter::getInstance()->postNotification(kLoggedInNotification);
    askFriends(localText(kInvitation));
}

void MXRankLayer::fbSendRequstDidFinish(const std::string&) {
    scheduleOnce(engine::schedule_selector(&MXRankLayer::fbSendRequstDidFinishUI), 0);
}

void MXRankLayer::fbSendRequstDidFinishUI(float) {
    MXUtility::hideActivity();
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        BKDialog::create(localText("Tips"), localText("Request has been sent"), kBKDialogMaskOK,
                         nullptr, false),
        0);
}

// A failed request and a failed binding end in the same dialog, with the same text and the same
// chance to retry.
void MXRankLayer::fbSendRequstDidFailed(const std::string&) {
    scheduleOnce(engine::schedule_selector(&MXRankLayer::ErrorDlg), 0);
}

void MXRankLayer::ErrorDlg(float) {
    MXUtility::hideActivity();
    BKDialog* dialog = BKDialog::create(localText("Tips"), localText(kLoginFailedText),
                                        kBKDialogMaskOK | kBKDialogMaskClose, this, false);
    // Remembered only to recognise the dialog when it closes.
    m_errorDialog = dialog;
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
}

void MXRankLayer::dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) {
    if (dialog == m_errorDialog) {
        // Cleared before invite, since a new attempt can fail and set it to another dialog.
        m_errorDialog = nullptr;
        if (button == 1) {
            invite();
        }
    }
}
