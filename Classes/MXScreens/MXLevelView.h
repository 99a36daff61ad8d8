#pragma once

#include "BKDialogDelegate.h"
#include "SHDialogBase.h"

namespace engine {
class Layer;
class Menu;
class MenuItem;
} // namespace engine

namespace SHUI {
class SHIndicator;
class SHScrollPage;
} // namespace SHUI

/// The level list of one scene: pages of ten level buttons with their titles and stars. An open
/// level opens its pre-race dialog (the leaderboard, or the garage when the level was finished
/// before without a new record), or the lives dialog when no life is left. It closes itself when
/// a race goes back to the lobby or on to the next scene.
class MXLevelView : public SHUI::SHDialogBase, public BKDialogDelegate {
public:
    /// nullptr on failure (or a scene index out of range).
    static MXLevelView* create(int sceneIndex);
    virtual bool initWithScene(int sceneIndex);

    /// Rebuilds the pages and turns to the page of the scene's current level.
    void onEnter() override;
    void refreshUI();
    void addScrollPage();
    void removeScrollPage();

    /// An open level (ignored during a drag).
    void clickLevel(engine::Ref* sender);
    /// A locked level: only the button sound (ignored during a drag).
    void clickLock(engine::Ref* sender);
    void clickLeft(engine::Ref* sender);
    void clickRight(engine::Ref* sender);
    void clickClose(engine::Ref* sender);
    /// "button.mp3", the busy indicator away, then the dialog closes.
    void close() override;
    /// "NOTIFICATION_GAME_TO_LOBBY" and "NOTIFICATION_TO_NEXT_STAGE".
    void noteToLobby(engine::Ref* object);
    void noteToNextStage(engine::Ref* object);
    void onBackKey() override { clickClose(nullptr); }

    /// Opens the pre-race dialog of a level over everything (garage or leaderboard).
    static void openPreRaceDialog(int sceneIndex, int levelIndex);

    int getSceneIndex() const { return m_sceneIndex; }
    SHUI::SHScrollPage* getScrollPage() const { return m_scrollPage; }
    SHUI::SHIndicator* getIndicator() const { return m_indicator; }

    /// Level buttons on a page.
    static constexpr int kLevelsPerPage = 10;
    static constexpr int kButtonsPerRow = 5;
    static constexpr float kButtonSpacing = 72; // points
    static constexpr engine::Size kListSize{400, 180};
    static constexpr const char* kGameToLobbyNotification = "NOTIFICATION_GAME_TO_LOBBY";
    static constexpr const char* kToNextStageNotification = "NOTIFICATION_TO_NEXT_STAGE";

protected:
    MXLevelView() = default;
    ~MXLevelView() override;

    int m_sceneIndex = 0;
    engine::Size m_panelSize;
    engine::Sprite* m_titleSprite = nullptr;
    engine::MenuItem* m_closeItem = nullptr;
    engine::Menu* m_closeMenu = nullptr;
    SHUI::SHIndicator* m_indicator = nullptr;
    SHUI::SHScrollPage* m_scrollPage = nullptr;
    engine::Layer* m_container = nullptr;
    bool m_closing = false;
};
