#pragma once

#include "MXPopLayer.h"

namespace engine {
class Label;
class MenuItem;
} // namespace engine

/// Adds a time display to `node`: whole seconds, a dot and "%002ds" of the hundredths, in the
/// run-time glyph font. `offset` is where the display starts (`factor` 0), is centred (0.5) or
/// ends (1), relative to the node's anchor point in points, on an estimated width of 12 points a
/// character plus 7 for the dot.
void MXCreateTimeLabel(engine::Node* node, float seconds, engine::Vec2 offset, float factor);

/// The result of a level: a finished run (stars, time, best time, a new record) or a failed
/// level. It offers a change of rider or bike, back to the lobby, back to the level list, a
/// retry, and the next level — or, when that is still closed, a skip that opens it.
class MXPopCompleteGame : public MXPopLayer {
public:
    static MXPopCompleteGame* create(engine::Vec2 point, MXLevelUILayer* raceController);

    /// The garage on its riders page.
    void menuChangeRoleCallback(engine::Ref* sender);
    /// The garage on its bikes page.
    void menuChangeMoteCallback(engine::Ref* sender);
    /// Back to the lobby (a failed level costs a life).
    void menuBackHomeCallback(engine::Ref* sender);
    /// Back to the level list (a failed level costs a life).
    void menuLevelSelectCallback(engine::Ref* sender);
    /// The level again.
    void menuResetCallback(engine::Ref* sender);
    /// The next level, or a skip that opens it.
    void menuNextCallback(engine::Ref* sender);

    /// After the closing animation: on to the next level or the end of the scene.
    void nextLevelCallback();
    /// After the closing animation: the pre-race dialog of the same level.
    void resetGameCallback();
    /// After the closing animation: "NOTIFICATION_GAME_TO_LOBBY", then the race scene is popped.
    void backHomeCallback();
    /// After the closing animation: the race scene is popped.
    void popSceneCallback();
    /// A star or the record mark lands: the panel shakes and "star.wav" plays.
    void shakeBar();
    /// "NOTIFICATION_REFRESH": the chosen rider and bike may have changed.
    void refresh(engine::Ref* object);

    /// Whether the right-hand button is a skip (the next level is still closed).
    bool isSkipMode() const { return m_skipMode; }
    engine::Sprite* getRolePicture() const { return m_rolePicture; }
    engine::Sprite* getMotoPicture() const { return m_motoPicture; }
    engine::Label* getSkipCountLabel() const { return m_skipCountLabel; }

    /// Whether the level after (scene, level) on its track is open (the last one of the game
    /// always counts as open).
    static bool isNextLevelOpen(int sceneIndex, int levelIndex);

protected:
    MXPopCompleteGame();
    ~MXPopCompleteGame() override;
    bool initComplete(engine::Vec2 point, MXLevelUILayer* raceController);

private:
    void funcNext();
    void funcReset();
    /// A failed level costs a life when it is left (after an assertion box at 0 lives).
    void takeLifeIfFailed();
    /// Retry and next of a failed level: with fewer than 2 lives the out-of-lives dialog opens
    /// and the pop-up stays; else a life is taken and `then` runs.
    void spendLifeThen(void (MXPopCompleteGame::*then)());

    engine::Sprite* m_rolePicture = nullptr; // on the rider button
    engine::Sprite* m_motoPicture = nullptr; // on the bike button
    bool m_skipMode = false;
    engine::Label* m_skipCountLabel = nullptr; // on the skip button
};
