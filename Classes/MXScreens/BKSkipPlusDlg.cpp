/*
 * Shows a message with two numbers on a body sprite centred on the screen, and closes on either of
 * its buttons. create() passes both numbers to initWithSkips(), which builds the body, the buttons
 * and then the label, and gives up at the first required piece that fails. The message text comes
 * from the current language, with the numbers filled in before the label is made.
 */
#include "BKSkipPlusDlg.h"

#include "MXScreenTexts.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

namespace {
constexpr float kOKBottom = 30;  // points on the body
constexpr float kCloseY = 162;   // points on the body
constexpr float kMessageY = 120; // centre of the message box, points on the body
constexpr engine::Size kMessageBox{244, 64};
constexpr float kMessageFontSize = 17;

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}
} // namespace

BKSkipPlusDlg* BKSkipPlusDlg::create(int totalSkips, int addedSkips) {
    auto* dialog = new BKSkipPlusDlg;
    if (!dialog->initWithSkips(totalSkips, addedSkips)) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

BKSkipPlusDlg::~BKSkipPlusDlg() = default;

bool BKSkipPlusDlg::initWithSkips(int totalSkips, int addedSkips) {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("skip/cx_db.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();
    // The picture is optional: if it cannot be loaded, the dialog still opens without it, whereas
    // a missing body, button or label makes create() return nullptr.
    if (engine::Sprite* picture = engine::Sprite::create("skip/cx_nl.png")) {
        picture->setPosition(engine::Vec2(0, body.height / 2));
        m_bodySprite->addChild(picture);
    }

    engine::MenuItem* ok =
        engine::MenuItemImage::create(localFile("skip/ok_1.png"), localFile("skip/ok_2.png"), this,
                                      engine::menu_selector(&BKSkipPlusDlg::clickClose));
    engine::MenuItem* close = engine::MenuItemImage::create(
        "lobby/x.png", "lobby/x_1.png", this, engine::menu_selector(&BKSkipPlusDlg::clickClose));
    if (ok == nullptr || close == nullptr) {
        return false;
    }
    ok->setAnchorPoint(engine::Vec2(0.5f, 0));
    ok->setPosition(engine::Vec2(body.width / 2, kOKBottom));
    close->setAnchorPoint(engine::Vec2(1, 0.5f));
    close->setPosition(engine::Vec2(body.width, kCloseY));
    engine::Menu* menu = engine::Menu::createWithArray({ok, close});
    menu->setPosition(engine::Vec2());
    m_bodySprite->addChild(menu);

    // The key names the increase first and the total second, the reverse of this method's
    // parameters. For a total of 12 after 2 were added, the list must be {2, 12}; swapping them
    // would still give a readable but false message.
    const std::string text = MXScreenTexts::fillNumbers(
        SHLanguages::curLanguages()->valueForString(kMessageKey), {addedSkips, totalSkips});
    // The text is centred in a fixed box, so short and long translations share the same middle. At
    // 64 points high around 120, the box covers 88 to 152 on the body, below the centre of the
    // close button at 162.
    m_messageLabel =
        engine::Label::create(text, "Helvetica", kMessageFontSize, kMessageBox,
                              engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (m_messageLabel == nullptr) {
        return false;
    }
    m_messageLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_messageLabel->setPosition(engine::Vec2(body.width / 2, kMessageY));
    m_bodySprite->addChild(m_messageLabel);
    return true;
}

void BKSkipPlusDlg::clickClose(engine::Ref*) {
    engine::Sound::current().playEffect("button.mp3");
    close();
}
