/*
 * Takes the player from picking friends to the server's answer, for accepting lives as well as for
 * sending them. The table fixes the mode when it is created, and the dialog reads it for the
 * captions and for the choice of request. Selection changes arrive as notifications and switch the
 * send button. Send() passes the chosen ids to the life interface, whose answers come back as
 * delegate calls that schedule either showErrorDialog() or successStep(). Pressing OK in the
 * success message comes back through dialogWillCloseWithButton() and closes this dialog too.
 */
#include "MXASLivesDlg.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDefaults.h"
#include "BKDialog.h"
#include "BKInterfaceLife.h"
#include "MXAcceptLivesTableLayer.h"
#include "MXScreenTexts.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <json/json.h>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr engine::Vec2 kTitleRise{2, 118};

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

engine::Label* buttonLabel(engine::MenuItem* item, const std::string& caption) {
    engine::Label* label =
        engine::Label::create(caption, kFont, 19, engine::Size(200, 50),
                              engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    // The caption is a child of the button, so it moves with it. The result may be null, which is
    // why onEnter() checks m_sendLabel before setting its text.
    if (label != nullptr) {
        const engine::Size size = item->getContentSize();
        label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        item->addChild(label, 3);
    }
    return label;
}
} // namespace

MXASLivesDlg* MXASLivesDlg::create() {
    auto* dialog = new MXASLivesDlg;
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

MXASLivesDlg::~MXASLivesDlg() {
    // The interface is counted by reference and may outlive this dialog if something else holds
    // it, so it must not keep a pointer to a destroyed delegate. The pointer is null when init()
    // failed before creating the interface.
    if (m_lifeInterface) {
        m_lifeInterface->setDelegate(nullptr);
    }
}

bool MXASLivesDlg::init() {
    if (!initWithTitlePicture("lobby/acceptlives.png", kTitleRise)) {
        return false;
    }
    m_lifeInterface = BKInterfaceLife::create();
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    const float w = d.width / 2;
    const float h = d.height / 2;
    m_allButton = engine::MenuItemImage::create("lobby/anniu1.png", "lobby/anniu2.png", this,
                                                engine::menu_selector(&MXASLivesDlg::AllSelect));
    // The third picture is for the disabled state, which this button has whenever no row is
    // selected.
    m_sendButton =
        engine::MenuItemImage::create("lobby/anniu1.png", "lobby/anniu2.png", "lobby/anniu3.png",
                                      this, engine::menu_selector(&MXASLivesDlg::Send));
    m_closeButton = createCloseButton(engine::menu_selector(&MXASLivesDlg::OnClose));
    m_table = MXAcceptLivesTableLayer::create();
    if (m_allButton == nullptr || m_sendButton == nullptr || m_closeButton == nullptr ||
        m_table == nullptr) {
        return false;
    }
    m_allButton->setPosition(engine::Vec2(w - 80, h - 93));
    m_allLabel = buttonLabel(m_allButton, localText("all"));
    m_sendButton->setPosition(engine::Vec2(w + 80, h - 93));
    m_sendButton->setEnabled(false);
    // The caption stays empty until onEnter(), which picks it by the table's mode.
    m_sendLabel = buttonLabel(m_sendButton, "");
    engine::Menu* menu = engine::Menu::createWithArray({m_allButton, m_sendButton, m_closeButton});
    menu->setPosition(engine::Vec2());
    addChild(menu, 2);
    m_table->setPosition(engine::Vec2());
    addChild(m_table, 1);
    return true;
}

void MXASLivesDlg::onEnter() {
    MXLivesDialog::onEnter();
    // Paired with the removal in onExit(); an observer left behind would let the centre call a
    // dialog that is gone.
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&MXASLivesDlg::Selected),
        MXAcceptLivesTableLayer::kLifeSelectedNotification, nullptr);
    if (m_table->isAcceptMode()) {
        if (m_sendLabel != nullptr) {
            m_sendLabel->setString(localText("accept lives"));
        }
    } else {
        if (m_sendLabel != nullptr) {
            m_sendLabel->setString(localText("send lives"));
        }
        // init() has already set the title for accepting, so only the sending mode has to replace
        // it.
        setTitlePicture("lobby/sendlives.png");
    }
}

void MXASLivesDlg::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(
        this, MXAcceptLivesTableLayer::kLifeSelectedNotification);
    MXLivesDialog::onExit();
}

void MXASLivesDlg::Selected(engine::Ref*) {
    m_sendButton->setEnabled(m_table->getSelectedCount() > 0);
}

void MXASLivesDlg::AllSelect(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // When every row is already selected, another press leaves the selection as it is; it does not
    // clear it. An empty table also counts as all selected, since 0 equals 0.
    if (!m_table->isAllSelected()) {
        m_table->selectAll();
        // selectAll() posts no notification, so Selected() does not run and the button has to be
        // updated here.
        m_sendButton->setEnabled(m_table->getSelectedCount() > 0);
    }
    // Rebuilds the visible rows so that their check marks match the selection.
    m_table->getTableView()->reloadData();
}

void MXASLivesDlg::Send(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // The ids travel as the text of a JSON array: for rows with uids 7 and 9 it is [7,9], followed
    // by the newline FastWriter appends.
    Json::Value ids(Json::arrayValue);
    for (unsigned uid : m_table->selectedUids()) {
        ids.append(uid);
    }
    // The wait indicator stays up until showErrorDialog() or successStep() hides it, so each
    // answer has to lead to one of the two.
    MXUtility::showActivity(true, localText("Please wait a moment..."));
    m_request.fillData();
    // Set after fillData(), so nothing that call writes can replace the ids.
    m_request.uids = Json::FastWriter().write(ids);
    // Remembered for the steps after the answer, which serve both kinds of request and choose
    // their texts by this flag.
    m_wasAccept = m_table->isAcceptMode();
    m_lifeInterface->setDelegate(this);
    if (m_wasAccept) {
        m_lifeInterface->confirmLife(m_request);
    } else {
        m_lifeInterface->sendLife(m_request);
    }
}

void MXASLivesDlg::OnClose(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    close();
}

void MXASLivesDlg::confirmLifeDidFinish(const BKDataRcvLifeConfirms& record, BKNetInterface*) {
    // Status 1 is the one value taken as success. The follow-up is scheduled with no delay, so the
    // dialogs are built from the scheduler and not inside the interface's callback.
    if (record.status != 1) {
        scheduleOnce(engine::schedule_selector(&MXASLivesDlg::showErrorDialog), 0);
        return;
    }
    BKDataShare::shareData()->clearLifeFriends();
    // Kept in a member because the scheduled step receives nothing but the time passed.
    m_acceptedCount = record.success;
    scheduleOnce(engine::schedule_selector(&MXASLivesDlg::successStep), 0);
}

void MXASLivesDlg::sendLifeDidFinish(const BKDataRcv& record, BKNetInterface*) {
    if (record.status != 1) {
        scheduleOnce(engine::schedule_selector(&MXASLivesDlg::showErrorDialog), 0);
        return;
    }
    BKDataShare::shareData()->clearLifeFriends();
    scheduleOnce(engine::schedule_selector(&MXASLivesDlg::successStep), 0);
}

// The message has no delegate, so closing it leaves this dialog open with its selection intact,
// and the player can press send again.
void MXASLivesDlg::showErrorDialog(float) {
    MXUtility::hideActivity();
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        BKDialog::create(localText("Tips"),
                         localText(m_wasAccept ? "Get life failed" : "Send lives failed"),
                         kBKDialogMaskClose, nullptr, false),
        0);
}

void MXASLivesDlg::successStep(float) {
    BKDataShare* share = BKDataShare::shareData();
    share->StartLifeSchedule();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->postNotification(kLifeEndNotification);
    centre->postNotification(BKDataShare::kRefreshNotification);
    std::string message;
    if (m_wasAccept) {
        message = MXScreenTexts::fillCount(localText("You have got %u lives"), m_acceptedCount);
        const unsigned lives = BKDataGame::shareGame()->lives;
        // Lives are added only up to the full count. With a full count of 5, 3 lives and 4
        // accepted, room is 2 and 2 are added, though the message still says 4. The comparison
        // comes first because the values are unsigned: 7 lives out of 5 would otherwise wrap to a
        // huge room.
        const unsigned room = lives < BKDefaults::fullLives ? BKDefaults::fullLives - lives : 0;
        const unsigned added = m_acceptedCount < room ? m_acceptedCount : room;
        if (added > 0) {
            share->lifeIncrease(added);
        }
        m_acceptedCount = 0;
    } else {
        message = localText("Lives have been sent");
    }
    BKDialog* dialog = BKDialog::create(localText("Tips"), message, kBKDialogMaskOK, this, false);
    // Recorded before the dialog is queued, so that its closing can be recognised. The pointer
    // holds no reference and must not be dereferenced.
    m_successDialog = dialog;
    MXUtility::hideActivity();
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
}

void MXASLivesDlg::dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) {
    if (dialog == m_successDialog) {
        // Forgotten at once, because a later dialog could be allocated at the same address and be
        // mistaken for this one.
        m_successDialog = nullptr;
        if (button == 1) {
            close();
        }
    }
}
