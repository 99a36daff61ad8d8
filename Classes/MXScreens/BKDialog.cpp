/*
 * Assembles a message box from a body picture, a title, a message and the buttons chosen by a bit
 * mask, then reports the answer to a delegate. Layout is done in the body's coordinates and from
 * the bottom up: the button height decides how much room the message gets. Every click ends in
 * finishWithButton(), which tells the delegate first and closes afterwards.
 */
#include "BKDialog.h"

#include "BKDialogDelegate.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

namespace {
constexpr const char* kBody = "pop/j_db.png";
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kTitleFont = "Helvetica-Bold";
constexpr const char* kMessageFont = "Helvetica";
constexpr engine::Color3B kTitleColor{255, 240, 85};
constexpr engine::Color3B kMessageColor{255, 254, 178};

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}
} // namespace

BKDialog* BKDialog::create(const std::string& title, const std::string& message, unsigned buttons,
                           BKDialogDelegate* delegate, bool quitStyle) {
    auto* dialog = new BKDialog;
    // A missing body or button picture makes set-up fail; the half-built dialog is then released
    // and the caller gets null.
    if (!dialog->initWithTitle(title, message, buttons, delegate, quitStyle)) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

BKDialog::~BKDialog() = default;

bool BKDialog::initWithTitle(const std::string& title, const std::string& message, unsigned buttons,
                             BKDialogDelegate* delegate, bool quitStyle) {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    m_delegate = delegate;
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create(kBody);
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();
    const float m = SHPlatform::sharedPlatform()->getUIWhiteSpace();
    // The two bits are independent: OK alone gives one centred button, close alone gives just the
    // corner cross, and both give the cross plus a cancel button beside OK.
    const bool withOK = (buttons & kBKDialogMaskOK) != 0;
    const bool withClose = (buttons & kBKDialogMaskClose) != 0;

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2());
    float bottomButtonHeight = 0;
    if (withOK) {
        m_okButton =
            engine::MenuItemImage::create(localFile("pop/ok_1.png"), localFile("pop/ok_2.png"),
                                          this, engine::menu_selector(&BKDialog::clickOK));
        if (m_okButton == nullptr) {
            return false;
        }
        // Anchored at the middle of its bottom edge, so kButtonBottom is the height of that edge
        // whatever the picture's size.
        m_okButton->setAnchorPoint(engine::Vec2(0.5f, 0));
        m_okButton->setPosition(
            engine::Vec2(withClose ? body.width * 3 / 4 - m : body.width / 2, kButtonBottom));
        menu->addChild(m_okButton);
        bottomButtonHeight = m_okButton->getContentSize().height;
    }
    if (withClose) {
        m_closeButton = engine::MenuItemImage::create(
            "lobby/x.png", "lobby/x_1.png", this, engine::menu_selector(&BKDialog::clickCancel));
        if (m_closeButton == nullptr) {
            return false;
        }
        // The cross is anchored by its top right corner, which puts it flush in the body's corner.
        m_closeButton->setAnchorPoint(engine::Vec2(1, 1));
        m_closeButton->setPosition(engine::Vec2(body.width, body.height));
        menu->addChild(m_closeButton);
        // Cancel is added only beside OK. It shares its handler with the cross, so the delegate
        // gets the same button code from both; quitStyle changes the pictures, not the code.
        if (withOK) {
            m_cancelButton = engine::MenuItemImage::create(
                localFile(quitStyle ? "pop/quit_1.png" : "pop/cancel_1.png"),
                localFile(quitStyle ? "pop/quit_2.png" : "pop/cancel_2.png"), this,
                engine::menu_selector(&BKDialog::clickCancel));
            if (m_cancelButton == nullptr) {
                return false;
            }
            m_cancelButton->setAnchorPoint(engine::Vec2(0.5f, 0));
            m_cancelButton->setPosition(engine::Vec2(m + body.width / 4, kButtonBottom));
            menu->addChild(m_cancelButton);
            bottomButtonHeight = m_cancelButton->getContentSize().height;
        }
    }
    m_bodySprite->addChild(menu);

    // The message gets what the bottom buttons leave of the area, less the title's margin and gap
    // when there is a title. With the cross alone the button height stays 0.
    const float boxHeight =
        (title.empty() ? kMessageAreaHeight : kMessageAreaHeight - kTitleTopMargin - kTitleGap) -
        bottomButtonHeight;
    m_titleLabel = engine::Label::create(
        title, kTitleFont, kTitleFontSize, engine::Size(kTextWidth, kTitleHeight),
        engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    m_messageLabel = engine::Label::create(
        message, kMessageFont, kMessageFontSize, engine::Size(kTextWidth, boxHeight),
        engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (m_titleLabel == nullptr || m_messageLabel == nullptr) {
        return false;
    }
    m_titleLabel->setColor(kTitleColor);
    m_titleLabel->setAnchorPoint(engine::Vec2(0.5f, 1));
    m_titleLabel->setPosition(engine::Vec2(body.width / 2, body.height - kTitleTopMargin));
    m_bodySprite->addChild(m_titleLabel);
    m_messageLabel->setColor(kMessageColor);
    m_messageLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_messageLabel->setPosition(
        engine::Vec2(body.width / 2, kButtonBottom + boxHeight / 2 + bottomButtonHeight));
    m_bodySprite->addChild(m_messageLabel);
    return true;
}

void BKDialog::clickOK(engine::Ref*) {
    finishWithButton(kBKDialogButtonOK);
}

void BKDialog::clickCancel(engine::Ref*) {
    finishWithButton(kBKDialogButtonCancel);
}

void BKDialog::onBackKey() {
    // Back counts as cancel only if the dialog has a cross; an OK-only dialog has to be answered
    // with its button.
    if (m_closeButton != nullptr) {
        clickCancel(nullptr);
    }
}

void BKDialog::finishWithButton(int button) {
    // The delegate may drop the last other reference to the dialog, so this one keeps it alive
    // until close() has returned.
    const engine::RefPtr<BKDialog> keep(this);
    engine::Sound::current().playEffect(kButtonSound);
    // A dialog without a delegate simply closes.
    if (m_delegate != nullptr) {
        m_delegate->dialogWillCloseWithButton(this, button);
    }
    close();
}
