#pragma once

#include "BKDialogDelegate.h"
#include "MXLoadingLayer.h"

#include "engine/Geometry.h"

namespace engine {
class Scene;
}

/// The game's first screen: the loading picture whose bar follows the login to the game server,
/// then the lobby — or, when the server names a newer version of the game, the update dialog
/// (which cannot be passed when the update is forced).
class MXFirstLayer : public MXLoadingLayer, public BKDialogDelegate {
public:
    /// How far the bar runs before the login has answered.
    static constexpr double kLoginShareOfBar = 0.9;

    /// A scene of the loading background and the first screen above it.
    static engine::Scene* scene();
    static MXFirstLayer* create();
    bool init() override;

    /// Starts the bar and the login.
    void login();
    void registerLoggedInNotification();
    void unRegisterLoggedInNotification();
    /// "NOTIFICATION_LOGGED_IN" (after a success and a failure alike): the bar runs on to full.
    void didReceiveLoggedInNotification(engine::Ref* object);
    /// Per frame while logging in: the bar follows the login, up to 90 %.
    void update(float dt) override;
    /// The bar is full: the update dialog, or the lobby.
    void loadingDidFinished() override;
    /// A newer version exists: update now, or later.
    void NeedUpdateDlgUI(float dt);
    /// A newer version must be installed: update is the only button.
    void ForceUpdateDlgUI(float dt);
    /// OK opens the store page (and a forced update asks again); anything else opens the lobby.
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override;

    void onEnter() override;

    /// The scene the first screen hands over to: the lobby.
    static engine::Scene* lobbyScene();

protected:
    MXFirstLayer() = default;
    ~MXFirstLayer() override;

private:
    void openLobby();

    engine::Size m_designSize;
    bool m_observing = false;
};
