#pragma once

#include "BKDialogDelegate.h"
#include "MXLevelLayer.h"
#include "MXRankDlgDelegate.h"
#include "MXShopLayerDelegate.h"
#include "MXSpeedWindow.h"
#include "SHKeyPadLayer.h"

#include <cstddef>

namespace engine {
class Label;
class LayerColor;
class Menu;
class MenuItem;
class Scene;
class Sprite;
} // namespace engine

class VXImageLabelSpriteFormated;

/// Handed to the leaderboard dialog and the garage of a race: closing the leaderboard leaves the
/// race for the level list.
class MXBackToLobbyFromRank : public MXRankDlgDelegate {
public:
    /// Points the files back at the game's resources and pops the race scene.
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, MXRankDlgButton button) override;
};

/// The race controller: the root layer of a race scene. It builds the three background layers,
/// creates and owns the ride (`MXLevelLayer`) and rebuilds it for every attempt, runs the zoom
/// and the start / resume hints each frame, keeps the race's state (level, modes, tries, the
/// result of the last run) and scores a finished run.
///
/// Two kinds of race scene exist: ride mode (camera mode 0), where the player drives, and watch
/// mode (camera mode 1), where the level's shipped recording is replayed.
class MXLevelUILayer : public SHUI::SHKeyPadLayer,
                       public BKDialogDelegate,
                       public MXShopLayerDelegate {
public:
    /// Attempts the player has when a level is entered.
    static constexpr unsigned kTriesPerLevel = 3;
    /// Speeds the zoom averages over (one second of frames).
    static constexpr std::size_t kSpeedWindowSize = MXSpeedWindow::kSize;
    /// Speed at which the zoom stops growing, m/s.
    static constexpr float kMaxZoomSpeed = 18.0f;
    /// Zoom change per m/s of mean speed (18 m/s aims at 0.66).
    static constexpr float kZoomPerSpeed = -0.018888887f;
    /// Share of the remaining distance to the aimed zoom covered per frame.
    static constexpr float kZoomRate = 0.02f;
    /// Width of the scrolling backgrounds' texture rectangle, points (the picture repeats).
    static constexpr float kBackgroundRepeatWidth = 10240;
    /// Delay of the watch-mode start after the ride is built, s.
    static constexpr float kAutoStartDelay = 0.4f;
    /// Z-order of the race pop-ups in the race scene (over the race controller).
    static constexpr int kPopUpZOrder = 1;

    /// A scene holding one race controller for the level.
    static engine::Scene* createScene(int sceneIndex, int levelIndex, MXCameraMode cameraMode,
                                      MXGameMode gameMode, MXRacePhase racePhase);
    /// The race controller of the level; in game mode 0 with the player's chosen bike and rider.
    static MXLevelUILayer* createLevelUI(int sceneIndex, int levelIndex, MXCameraMode cameraMode,
                                         MXGameMode gameMode, MXRacePhase racePhase);

    /// Keypad layer, resource directory, first-play mark, per-frame update, backgrounds, the
    /// ride and the mode's own decoration.
    bool init() override;
    /// Builds or rebuilds the ride: a new level layer, the tries count (kept after a retry
    /// mark, else reset to 3) and the hint labels.
    void createLevelAndInitBG();

    /// Fades the hints once the race runs, and zooms the ride from its mean speed.
    void update(float dt) override;
    /// Coming back on the stage (a pop-up closed, the garage returned) shows "Touch To
    /// Resume!" while the ride is paused and started.
    void onEnter() override;
    /// Back key: in ride mode, pauses.
    void keyBackClicked() override;

    // -- Race flow --------------------------------------------------------------------------

    /// The garage or the leaderboard dialog starts the level: same as `resetGameCallback`.
    void startGame() override;
    /// Timer callback: rebuilds the ride.
    void resetGameCallback(float dt);
    /// Menu callback: rebuilds the ride.
    void menuResetCallback(engine::Ref* sender);
    /// Freezes the ride: its world, camera and sounds.
    void pauseGame();
    /// After a pop-up closed: shows "Touch To Resume!" while the ride is paused and started; the
    /// next touch resumes it.
    void resumeGame();
    /// A message dialog closed: back to the race ("Touch To Resume!").
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override;
    /// Pause button and Back key: the ride freezes and the pause pop-up opens.
    void menuPauseGameCallback(engine::Ref* sender);
    /// Watch button: the ride freezes and the offer to watch the level's recording opens.
    void menuHelpCallback(engine::Ref* sender);
    /// Stop button of watch mode: the stop pop-up opens.
    void menuStopPlayCallback(engine::Ref* sender);
    /// The controls hint is tapped away; the ride may start.
    void menuCloseOperateHintCallback(engine::Ref* sender);
    /// Watches the level's shipped recording in a scene pushed over this one.
    void menuPlayVideoCallback(engine::Ref* sender);
    /// Timer callback of watch mode: the recording has ended.
    void videoOverCallback(float dt);
    /// Scores a finished run: stars, time, best time, record flags, stored stars, the unlock of
    /// the next level.
    void completeGame();
    /// Records a level whose last try failed: no stars, time −1, the stored best time.
    void unfinishedGame();
    /// Timer callback: the result of the level.
    void completeGameCallback(float dt);
    /// "NOTIFICATION_STORE_BACK_TO_GAME": the garage closed, with perhaps another bike.
    void didReceiveStoreBackToGameNotification(engine::Ref* object);
    /// Sends the best time of the level to the game server.
    void uploadScore(int sceneIndex, int levelIndex, float seconds);

    /// Seconds shown for a time in frames: int(frames × (1/60) × 100 + 0.5) / 100, the product
    /// formed in double precision and narrowed to float.
    static float secondsFromFrames(int frames);
    /// Stars a time earns on a level: 3, 2 or 1 against the level's limits.
    static int starsForTime(int sceneIndex, int levelIndex, float seconds);

    // -- State ------------------------------------------------------------------------------

    int getSceneIndex() const { return m_sceneIndex; }
    int getLevelIndex() const { return m_levelIndex; }
    /// Moves the race to another level of its scene (the result pop-up's next level); the ride
    /// is built for it at the next start.
    void setLevelIndex(int levelIndex) { m_levelIndex = levelIndex; }
    MXCameraMode getCameraMode() const { return m_cameraMode; }
    MXGameMode getGameMode() const { return m_gameMode; }
    MXRacePhase getRacePhase() const { return m_racePhase; }
    /// The current ride (a child at z-order −1).
    MXLevelLayer* getLevelLayer() const { return m_levelLayer; }
    /// Attempts left for this level.
    unsigned getTriesCount() const { return m_triesCount; }
    void setTriesCount(unsigned tries);
    /// Keeps the tries count at the next rebuild.
    bool getRetryMark() const { return m_retryMark; }
    void setRetryMark(bool mark) { m_retryMark = mark; }
    /// The ride may start on a touch (false while the controls hint is up).
    bool isStartAllowed() const { return m_startAllowed; }
    void setStartAllowed(bool allowed) { m_startAllowed = allowed; }
    /// Stars of the last run.
    int getStars() const { return m_stars; }
    /// Time of the last finished run, s; −1 after the last try failed.
    float getTime() const { return m_time; }
    /// Best time of the level, s.
    float getBestTime() const { return m_bestTime; }
    /// The last run beat the stored best.
    bool isNewRecord() const { return m_newRecord; }
    /// The last run reached the finish.
    bool isCompleted() const { return m_completed; }
    int getMotoId() const { return m_motoId; }
    int getRoleId() const { return m_roleId; }
    void setMotoId(int motoId) { m_motoId = motoId; }
    void setRoleId(int roleId) { m_roleId = roleId; }
    /// The pause and watch buttons; null until the HUD is built.
    engine::Menu* getHudMenu() const { return m_hudMenu; }
    /// Watch button of ride mode; null in watch mode.
    engine::MenuItem* getHelpItem() const { return m_helpItem; }
    /// Stop button of watch mode; null in ride mode.
    engine::MenuItem* getStopItem() const { return m_stopItem; }
    /// Level title of ride mode ("1-11").
    VXImageLabelSpriteFormated* getTitleLabel() const { return m_titleLabel; }
    /// "x%d" of the tries count, beside the tries icon.
    VXImageLabelSpriteFormated* getTriesLabel() const { return m_triesLabel; }
    engine::Sprite* getTriesIcon() const { return m_triesIcon; }
    /// The controls hint of scene 0's first ten levels while it is up.
    engine::Menu* getOperateHint() const { return m_operateHint; }
    /// Handed to the leaderboard dialog and the garage.
    MXRankDlgDelegate* getBackToLobbyFromRank() { return &m_backToLobbyFromRank; }
    /// Disables the HUD buttons (the end of a run).
    void disableHudMenu();
    engine::Sprite* getNearBackground() const { return m_bg2; }
    engine::Sprite* getFarBackground() const { return m_bg3; }
    engine::Sprite* getEndlessBackground() const { return m_endlessBackground; }
    engine::Label* getStartHintLabel() const { return m_startHint; }
    engine::Label* getStartHintShadow() const { return m_startHintShadow; }
    bool isStartHintShown() const { return m_startHintShown; }
    engine::Label* getResumeHintLabel() const { return m_resumeHint; }
    engine::Label* getResumeHintShadow() const { return m_resumeHintShadow; }
    bool isResumeHintShown() const { return m_resumeHintShown; }
    /// Speeds of the last frames, at most 60, oldest first.
    std::size_t getSpeedWindowCount() const { return m_speedWindow.count(); }
    /// Mean of those speeds, m/s (0 before the first frame).
    float getSpeedWindowMean() const { return m_speedWindow.mean(); }

protected:
    MXLevelUILayer();
    ~MXLevelUILayer() override;

private:
    void createBackgrounds();
    void createWatchDecoration();
    void createTitleAndOperateHint();
    /// Takes this layer off the stage and adds `popUp` to the scene above it.
    void openPopUp(engine::Node* popUp);
    void createHintLabels();
    void showResumeHint();
    /// The HUD buttons of ride mode (pause, watch) and the tries display.
    void createAloneUI();
    /// Current speed for the zoom: the bike's chassis, or the watched ghost, m/s.
    float currentSpeed() const;

    int m_sceneIndex = 0;
    int m_levelIndex = 0;
    engine::Label* m_startHint = nullptr;
    engine::Label* m_startHintShadow = nullptr;
    bool m_startHintShown = true;
    engine::Label* m_resumeHint = nullptr;
    engine::Label* m_resumeHintShadow = nullptr;
    bool m_resumeHintShown = false;
    MXCameraMode m_cameraMode = kMXCameraModeRide;
    MXGameMode m_gameMode = kMXGameModeSingle;
    MXLevelLayer* m_levelLayer = nullptr; // a child
    // The race screen's HUD adds its nodes here: the title and tries glyph labels, the tries
    // icon, the controls hint with its shade, and the stop and watch buttons.
    engine::Sprite* m_bg2 = nullptr;
    engine::Sprite* m_bg3 = nullptr;
    engine::Sprite* m_endlessBackground = nullptr;
    bool m_startAllowed = true;
    int m_stars = 0;
    float m_time = 0;
    float m_bestTime = 0;
    bool m_newRecord = false;
    unsigned m_triesCount = 0;
    bool m_retryMark = false;
    MXRacePhase m_racePhase = kMXRacePhaseInitial;
    int m_motoId = 1;
    int m_roleId = 1;
    bool m_completed = false;
    MXSpeedWindow m_speedWindow;
    engine::Menu* m_hudMenu = nullptr;                  // a child
    engine::MenuItem* m_helpItem = nullptr;             // in the HUD menu
    engine::MenuItem* m_stopItem = nullptr;             // in its own menu
    VXImageLabelSpriteFormated* m_titleLabel = nullptr; // a child
    VXImageLabelSpriteFormated* m_triesLabel = nullptr; // a child of the tries icon
    engine::Sprite* m_triesIcon = nullptr;              // a child
    engine::Menu* m_operateHint = nullptr;              // a child while up
    engine::LayerColor* m_hintShade = nullptr;          // a child while up
    MXBackToLobbyFromRank m_backToLobbyFromRank;
};
