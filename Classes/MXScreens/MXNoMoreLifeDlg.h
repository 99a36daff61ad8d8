#pragma once

#include "BKDialogDelegate.h"
#include "BKInterfaceLifeDelegate.h"
#include "DDWeixinDelegate.h"
#include "MXFacebookBinding.h"
#include "MXLivesDialog.h"

#include "engine/Ref.h"

namespace engine {
class Label;
}

class BKInterfaceLife;

/// The lives dialog: the time to the next life and a button to ask friends for lives through
/// the social network (connecting the account first when needed), or, with WeChat on a Chinese
/// system, to share the game to the WeChat timeline for extra lives.
class MXNoMoreLifeDlg : public MXLivesDialog,
                        public MXFacebookBinding,
                        public BKDialogDelegate,
                        public BKInterfaceLifeDelegate,
                        public DDWeixinDelegate {
public:
    /// nullptr on failure.
    static MXNoMoreLifeDlg* create();
    bool init() override;

    /// The ask button.
    void OnConnect(engine::Ref* sender = nullptr);
    /// The close button: "button.mp3", then closeDlg.
    void OnClose(engine::Ref* sender = nullptr);
    /// The busy indicator away, then the dialog closes.
    void closeDlg();
    void onBackKey() override { OnClose(); }
    /// Every second while the player has no life.
    void updateLifeCountDown(float dt);

    void fbSendRequstDidFinish(const std::string& result) override;
    void fbSendRequstDidFailed(const std::string& error) override;
    void askLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void shareAppLinkDidFinished(int errorCode, const std::string& message) override;
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override;

    /// Scheduled screen steps.
    void ChangeShareUI(float dt);
    void shareAppLinkDidFinishedUI(float dt);
    void showNoFriendDialog(float dt);
    void showSentDialog(float dt);
    void showSendErrorDialog(float dt);
    void showLoginErrorDialog(float dt);

    bool isWeixinMode() const { return m_weixinMode; }
    engine::Label* getCountdownLabel() const { return m_countdownLabel; }
    engine::Sprite* getTimeBar() const { return m_timeBar; }
    engine::Label* getTextLabel() const { return m_textLabel; }
    /// "Next Life  mm:ss" for seconds to the next life.
    static std::string countdownText(int seconds);

protected:
    MXNoMoreLifeDlg();
    ~MXNoMoreLifeDlg() override;

    /// Bound: the account is marked connected, the friend picker follows.
    void accountBindingDidFinish() override;
    void accountBindingDidFail() override;

    void showLivesArrived();
    void insertDialog(const std::string& title, const std::string& message, unsigned buttons,
                      bool remember);

    bool m_weixinMode = false;
    engine::Label* m_countdownLabel = nullptr;
    engine::Sprite* m_timeBar = nullptr;
    engine::Label* m_textLabel = nullptr;
    engine::RefPtr<BKInterfaceLife> m_lifeInterface;
    SHUI::SHDialogBase* m_retryDialog = nullptr; // compared only
    int m_weixinCode = 0;
    std::string m_weixinMessage;
    bool m_closing = false;
};
