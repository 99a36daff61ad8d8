#pragma once

#include "BKDataRcv.h"
#include "BKDataSend.h"
#include "BKDialogDelegate.h"
#include "BKInterfaceRankDelegate.h"
#include "MXFacebookBinding.h"
#include "MXLoadMoreCellDelegate.h"
#include "MXTableLayer.h"

#include "engine/Ref.h"

class BKInterfaceRank;
class MXLoadMoreCell;

/// The friend leaderboard of one level: the player's row, the friends in order of their best
/// times, a row that loads the next page while the server has more, and a row that invites
/// friends (connecting the social account first when it is not connected).
class MXRankLayer : public MXTableLayer,
                    public BKInterfaceRankDelegate,
                    public MXLoadMoreCellDelegate,
                    public MXFacebookBinding,
                    public BKDialogDelegate {
public:
    /// nullptr on failure.
    static MXRankLayer* create(int sceneIndex, int levelIndex);
    virtual bool initWithLevel(int sceneIndex, int levelIndex);

    /// Asks for the first page of the ranking.
    void onEnter() override;
    void onExit() override;

    // Table
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // Ranking
    void getRankingDidFinished(const BKDataRcvLevelRanking& record,
                               BKNetInterface* interface) override;
    /// Appends a later page to what was received.
    void InsertRank(const BKDataRcvLevelRanking& record);
    /// Places the player among the friends by the stored best time.
    void SortTheInformation();
    /// Reloads the table (scheduled for the next frame).
    void CreateTableUI(float dt);
    /// The load-more and invite rows.
    void loadMore(MXLoadMoreCell* cell) override;

    // Social account and invitation
    void fbSendRequstDidFinish(const std::string& result) override;
    void fbSendRequstDidFailed(const std::string& error) override;
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override;
    /// After a binding: "NOTIFICATION_FACEBOOK_LOGGEDIN" and the invitation.
    void SendUI(float dt);
    /// The retry dialog.
    void ErrorDlg(float dt);
    void fbSendRequstDidFinishUI(float dt);

    const BKDataRcvLevelRanking& getRanking() const { return m_ranking; }
    unsigned getPage() const { return m_page; }
    bool getHasMore() const { return m_hasMore; }
    /// Texts of a row as shown: rank, name, time.
    struct RowTexts {
        std::string rank, name, time;
    };
    RowTexts rowTexts(unsigned row) const;

    static constexpr engine::Size kTableSize{416, 165};
    static constexpr engine::Vec2 kTableOrigin{32, 42};
    static constexpr engine::Size kCellSize{416, 34};
    /// Best times at or above this many frames mean none recorded.
    static constexpr int kNoTimeFrames = 61440;

protected:
    MXRankLayer();
    ~MXRankLayer() override;

    /// Bound: the account is marked connected at once, the invitation follows.
    void accountBindingDidFinish() override;
    void accountBindingDidFail() override;

    void requestPage(unsigned page);
    void invite();

    int m_sceneIndex = 0;
    int m_levelIndex = 0;
    MXLoadMoreCell* m_loadMoreCell = nullptr; // retained
    MXLoadMoreCell* m_inviteCell = nullptr;   // retained
    unsigned m_page = 0;
    bool m_hasMore = false;
    bool m_loadedOnce = false;
    engine::RefPtr<BKInterfaceRank> m_rankInterface;
    BKDataRcvLevelRanking m_ranking;
    SHUI::SHDialogBase* m_errorDialog = nullptr; // not owned; compared only
};
