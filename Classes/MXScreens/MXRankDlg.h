#pragma once

#include "SHDialogBase.h"

class MXRankDlgDelegate;
class MXRankLayer;
class MXShopLayerDelegate;

/// The pre-race leaderboard of a level: the friend ranking with the player's place, a start
/// button that goes on to the garage and a back button.
class MXRankDlg : public SHUI::SHDialogBase {
public:
    /// The delegates are not owned and may be null. nullptr on failure.
    static MXRankDlg* create(int sceneIndex, int levelIndex, MXShopLayerDelegate* shopDelegate,
                             MXRankDlgDelegate* delegate);
    virtual bool initWithLevel(int sceneIndex, int levelIndex, MXShopLayerDelegate* shopDelegate,
                               MXRankDlgDelegate* delegate);

    /// "button.mp3", the delegate hears button 0, the banner hides, the dialog closes.
    void OnBack(engine::Ref* sender = nullptr);
    /// "button.mp3", the garage before the race opens, the dialog closes.
    void OnStart(engine::Ref* sender = nullptr);
    void onBackKey() override { OnBack(); }

    MXRankDlgDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(MXRankDlgDelegate* delegate) { m_delegate = delegate; }
    MXRankLayer* getRankLayer() const { return m_rankLayer; }
    int getSceneIndex() const { return m_sceneIndex; }
    int getLevelIndex() const { return m_levelIndex; }

protected:
    MXRankDlg() = default;
    ~MXRankDlg() override;

    int m_sceneIndex = 0;
    int m_levelIndex = 0;
    MXShopLayerDelegate* m_shopDelegate = nullptr;
    MXRankDlgDelegate* m_delegate = nullptr;
    MXRankLayer* m_rankLayer = nullptr;
    bool m_closing = false;
};
