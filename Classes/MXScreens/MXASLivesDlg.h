#pragma once

#include "BKDataSend.h"
#include "BKDialogDelegate.h"
#include "BKInterfaceLifeDelegate.h"
#include "BKInterfaceUploadDelegate.h"
#include "DDFacebookDelegate.h"
#include "MXLivesDialog.h"

#include "engine/Ref.h"

namespace engine {
class Label;
class MenuItem;
} // namespace engine

class BKInterfaceLife;
class MXAcceptLivesTableLayer;

/// The lives requests dialog: the friends who sent the player lives (to accept them) or, when
/// there are none, those who asked for one (to send them lives), with per-row selection, a
/// select-all button and the accept or send button.
class MXASLivesDlg : public MXLivesDialog,
                     public DDFacebookDelegate,
                     public BKDialogDelegate,
                     public BKInterfaceUploadDelegate,
                     public BKInterfaceLifeDelegate {
public:
    /// nullptr on failure.
    static MXASLivesDlg* create();
    bool init() override;

    void onEnter() override;
    void onExit() override;

    void AllSelect(engine::Ref* sender = nullptr);
    void Send(engine::Ref* sender = nullptr);
    void OnClose(engine::Ref* sender = nullptr);
    /// "NOTIFICATION_LIFESELECTED": the send button follows the selection.
    void Selected(engine::Ref* object);

    void sendLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void confirmLifeDidFinish(const BKDataRcvLifeConfirms& record,
                              BKNetInterface* interface) override;
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override;
    /// Scheduled steps after the server's answer.
    void showErrorDialog(float dt);
    void successStep(float dt);

    MXAcceptLivesTableLayer* getTable() const { return m_table; }
    engine::MenuItem* getSendButton() const { return m_sendButton; }
    engine::Label* getSendLabel() const { return m_sendLabel; }
    unsigned getAcceptedCount() const { return m_acceptedCount; }

    static constexpr const char* kLifeEndNotification = "NOTIFICATION_LIFEEND";

protected:
    MXASLivesDlg() = default;
    ~MXASLivesDlg() override;

    MXAcceptLivesTableLayer* m_table = nullptr;
    engine::MenuItem* m_allButton = nullptr;
    engine::Label* m_allLabel = nullptr;
    engine::MenuItem* m_sendButton = nullptr;
    engine::Label* m_sendLabel = nullptr;
    engine::MenuItem* m_closeButton = nullptr;
    BKDataSendAskLife m_request;
    engine::RefPtr<BKInterfaceLife> m_lifeInterface;
    unsigned m_acceptedCount = 0;
    bool m_wasAccept = false;
    SHUI::SHDialogBase* m_successDialog = nullptr; // compared only
};
