#pragma once

#include "BKDialogDelegate.h"
#include "MXFacebookBinding.h"
#include "SHKeyPadLayer.h"

#include <string>

namespace engine {
class Label;
class MenuItemImage;
class Scene;
class Sprite;
} // namespace engine

namespace SHUI {
class SHBadgeNumber;
class SHIndicator;
} // namespace SHUI

class MXStageLayer;

/// The home screen: the top bar with the rider's avatar, the lives and their refill countdown,
/// the chosen bike, the social button and the settings; under it the stage selector. It opens
/// the garage, the lives dialog and the settings, connects the social account, and blinks a
/// badge while friends' life requests or gifts wait.
class MXLobbyLayer : public SHUI::SHKeyPadLayer, public BKDialogDelegate, public MXFacebookBinding {
public:
    /// A scene with the lobby's background, the top-bar backdrop and a new lobby.
    static engine::Scene* scene();
    /// nullptr on failure.
    static MXLobbyLayer* create();
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    /// The host asks whether to leave the game.
    void keyBackClicked() override;

    void clickAvatar(engine::Ref* sender = nullptr);
    void clickMoto(engine::Ref* sender = nullptr);
    void clickLife(engine::Ref* sender = nullptr);
    void clickSetting(engine::Ref* sender = nullptr);
    void clickFacebook(engine::Ref* sender = nullptr);
    /// The friend-code dialog (adding friends on hosts whose network works by codes).
    void clickFriendCode(engine::Ref* sender = nullptr);

    void refresh(engine::Ref* object);
    void ShowASLife(engine::Ref* object);
    void UnShowASLife(engine::Ref* object);
    void ChangeFacebookUI(engine::Ref* object);
    void skipsChanged(engine::Ref* object);

    void updateLifeCountDown(float dt);
    void ShowLight(float dt);

    void ChangeFacebookUIOnce(float dt);
    void uploadFaceBookDidFinishUI(float dt);
    void fbLoginDidFailedUI(float dt);

    /// "mm:ss" of seconds; minutes keep a leading zero below 600 s.
    static std::string formatlastTime(int seconds);

    engine::Label* getNickLabel() const { return m_nickLabel; }
    engine::Label* getLivesLabel() const { return m_livesLabel; }
    engine::Label* getCountdownLabel() const { return m_countdownLabel; }
    engine::Label* getFacebookLabel() const { return m_facebookLabel; }
    engine::MenuItemImage* getFacebookItem() const { return m_facebookItem; }
    SHUI::SHBadgeNumber* getBadge() const { return m_badge; }
    engine::Sprite* getLight() const { return m_light; }
    engine::Sprite* getAvatarSprite() const { return m_avatarSprite; }
    engine::Sprite* getMotoSprite() const { return m_motoSprite; }
    MXStageLayer* getStageLayer() const { return m_stageLayer; }
    bool getHasRequests() const { return m_hasRequests; }

    static constexpr const char* kBackgroundMusic = "main_bg.mp3";
    static constexpr const char* kLifeEndNotification = "NOTIFICATION_LIFEEND";

protected:
    MXLobbyLayer();
    ~MXLobbyLayer() override;

    /// The name shows at once; the player's record takes it.
    void accountLoggedIn(const std::string& name, const std::string& pictureUrl) override;
    void accountBindingDidFinish() override;
    void accountBindingDidFail() override;

    void switchToMessageMode();
    /// The social item's caption, in the largest size up to 12 that fits its box on one line.
    void setFacebookCaption(const std::string& text);
    void setSpriteImage(engine::Sprite* sprite, const std::string& image, engine::Size box);

    engine::MenuItemImage* m_avatarItem = nullptr;
    engine::Sprite* m_avatarSprite = nullptr;
    engine::MenuItemImage* m_lifeItem = nullptr;
    engine::Label* m_nickLabel = nullptr;
    engine::Sprite* m_lifeIcon = nullptr;
    engine::Label* m_livesLabel = nullptr;
    engine::Label* m_countdownLabel = nullptr;
    engine::MenuItemImage* m_motoItem = nullptr;
    engine::Sprite* m_motoSprite = nullptr;
    engine::MenuItemImage* m_facebookItem = nullptr;
    engine::Label* m_facebookLabel = nullptr;
    engine::MenuItemImage* m_settingItem = nullptr;
    MXStageLayer* m_stageLayer = nullptr;
    SHUI::SHIndicator* m_indicator = nullptr;
    engine::Sprite* m_titleSprite = nullptr;
    SHUI::SHBadgeNumber* m_badge = nullptr;
    engine::Sprite* m_light = nullptr;
    bool m_lightState = false;
    bool m_hasRequests = false;
    std::string m_pictureUrl;
};
