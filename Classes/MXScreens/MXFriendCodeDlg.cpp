/*
 * Shows the player's own code, takes a friend's code from an on-screen pad and sends it to the
 * host. Two members hold the state: the text typed so far and a flag that is up while a login or
 * an add request is unanswered. The handlers change these and then call updateEntry, which redraws
 * the entry and decides whether the add button works. The host's answers arrive through the
 * delegate callbacks, which lower the flag again.
 */
#include "MXFriendCodeDlg.h"

#include "DDFacebook.h"
#include "MXScreenTexts.h"
#include "MXUtility.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/RefValue.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <cctype>
#include <cstring>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr const char* kKeyPicture = "shop/yq_1.png";
constexpr const char* kKeyPressedPicture = "shop/yq_2.png";
constexpr float kTitleY = 250; // on the body, points
constexpr float kOwnCodeY = 214;
constexpr float kEntryY = 182;
constexpr float kStatusY = 52;
constexpr float kAddY = 24;
constexpr float kAddScale = 0.8f;
// The 31 characters of the alphabet and the delete key make 32 keys, which fill four rows of
// eight. With the first row at 150 and 27 points between rows, the others sit at 123, 96 and 69,
// above the status text at 52. A longer alphabet would start a fifth row at 42.
constexpr int kKeyColumns = 8;
constexpr engine::Size kKeySize{32, 24};
constexpr float kKeySpacingX = 36;
constexpr float kKeySpacingY = 27;
constexpr float kFirstKeyRowY = 150;
constexpr engine::Color3B kTextColour{255, 255, 255};

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

// The text is centred in a fixed box, so it stays in place when its length changes. The result can
// be nullptr, which callers have to check.
engine::Label* label(const std::string& value, float size, engine::Size box) {
    engine::Label* made = engine::Label::create(
        value, kFont, size, box, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (made != nullptr) {
        made->setColor(kTextColour);
    }
    return made;
}

/// One key of the pad: a small stretched button with its character.
engine::MenuItem* key(const std::string& caption, engine::Ref* target,
                      engine::SEL_MenuHandler handler) {
    engine::Scale9Sprite* normal = engine::Scale9Sprite::create(kKeyPicture);
    engine::Scale9Sprite* pressed = engine::Scale9Sprite::create(kKeyPressedPicture);
    // One missing picture is enough to give up the key, and init then fails as a whole. A missing
    // character label, below, is tolerated.
    if (normal == nullptr || pressed == nullptr) {
        return nullptr;
    }
    normal->setContentSize(kKeySize);
    pressed->setContentSize(kKeySize);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed, target, handler);
    if (engine::Label* glyph = engine::Label::create(caption, kFont, 14)) {
        glyph->setPosition(engine::Vec2(kKeySize.width / 2, kKeySize.height / 2));
        item->addChild(glyph, 1);
    }
    return item;
}
} // namespace

MXFriendCodeDlg* MXFriendCodeDlg::create() {
    auto* dialog = new MXFriendCodeDlg;
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

MXFriendCodeDlg::~MXFriendCodeDlg() {
    // An answer from the host may still be due when the dialog is closed.
    DDFacebook::forgetDelegate(this);
}

// Builds eight places whatever the length of the input, with the dash put in before the fifth.
// "ABC" becomes "ABC_-____", an empty code "____-____", and characters past the eighth are
// dropped.
std::string MXFriendCodeDlg::displayCode(const std::string& code) {
    std::string shown;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        if (i == kCodeLength / 2) {
            shown += '-';
        }
        shown += i < code.size() ? code[i] : '_';
    }
    return shown;
}

bool MXFriendCodeDlg::init() {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("lobby/lifebigbar.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(d.width / 2, d.height / 2));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();
    const float mid = body.width / 2;

    if (engine::Label* title = label(localText("Friend code"), 18, engine::Size(240, 30))) {
        title->setPosition(engine::Vec2(mid, kTitleY));
        m_bodySprite->addChild(title);
    }
    const std::string own = DDFacebook::getFriendCode();
    m_ownCodeLabel = label(
        own.empty() ? localText("Connect your account first to get your friend code.")
                    : MXScreenTexts::fillTexts(localText("Your code: %s"), {displayCode(own)}),
        14, engine::Size(290, 36));
    m_entryLabel = label(displayCode(""), 22, engine::Size(240, 30));
    m_statusLabel = label("", 12, engine::Size(290, 30));
    // These three are required, unlike the title, because updateEntry and the host's callbacks use
    // them without a check.
    if (m_ownCodeLabel == nullptr || m_entryLabel == nullptr || m_statusLabel == nullptr) {
        return false;
    }
    m_ownCodeLabel->setPosition(engine::Vec2(mid, kOwnCodeY));
    m_entryLabel->setPosition(engine::Vec2(mid, kEntryY));
    m_statusLabel->setPosition(engine::Vec2(mid, kStatusY));
    m_bodySprite->addChild(m_ownCodeLabel);
    m_bodySprite->addChild(m_entryLabel);
    m_bodySprite->addChild(m_statusLabel);

    engine::Menu* menu = engine::Menu::create();
    // With the menu at the body's origin, the positions of its items are plain body coordinates.
    menu->setPosition(engine::Vec2());
    m_bodySprite->addChild(menu, 1);
    // One more than the alphabet: the last key is the delete key.
    const std::size_t keys = std::strlen(kCodeAlphabet) + 1;
    // Centre of the first column. Eight columns span seven gaps, 7 * 36 = 252 points, so it lies
    // 126 points left of the middle.
    const float left = mid - (kKeyColumns - 1) * kKeySpacingX / 2;
    for (std::size_t i = 0; i < keys; ++i) {
        const bool isDelete = i + 1 == keys;
        engine::MenuItem* item =
            isDelete ? key("<", this, engine::menu_selector(&MXFriendCodeDlg::clickDelete))
                     : key(std::string(1, kCodeAlphabet[i]), this,
                           engine::menu_selector(&MXFriendCodeDlg::clickKey));
        if (item == nullptr) {
            return false;
        }
        if (!isDelete) {
            // The key carries its index in the alphabet, which clickKey reads back. The delete key
            // has a handler of its own and needs none.
            item->setUserObject(engine::RefValue::createWithInt(static_cast<int>(i)));
        }
        // Key 10, for example, falls in column 2 of row 1: 72 points right of the first column, at
        // height 123.
        item->setPosition(
            engine::Vec2(left + kKeySpacingX * static_cast<float>(i % kKeyColumns),
                         kFirstKeyRowY - kKeySpacingY * static_cast<float>(i / kKeyColumns)));
        menu->addChild(item);
    }
    m_addButton =
        engine::MenuItemImage::create("lobby/anniu1.png", "lobby/anniu2.png", "lobby/anniu3.png",
                                      this, engine::menu_selector(&MXFriendCodeDlg::clickAdd));
    engine::MenuItem* close = engine::MenuItemImage::create(
        "lobby/x.png", "lobby/x_1.png", this, engine::menu_selector(&MXFriendCodeDlg::clickClose));
    if (m_addButton == nullptr || close == nullptr) {
        return false;
    }
    m_addButton->setScale(kAddScale);
    m_addButton->setPosition(engine::Vec2(mid, kAddY));
    if (engine::Label* caption = engine::Label::create(localText("Add friend"), kFont, 19)) {
        const engine::Size size = m_addButton->getContentSize();
        caption->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        m_addButton->addChild(caption, 1);
    }
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(engine::Vec2(body.width, body.height));
    menu->addChild(m_addButton);
    menu->addChild(close);
    // Has to wait until the add button exists, since updateEntry enables or disables it.
    updateEntry();
    // A new run has no session yet: log in to learn the code (the account stays bound).
    if (own.empty() && DDFacebook::supportsFriendCodes()) {
        // Raised before the login starts. If the answer came back from within the call, raising
        // the flag afterwards would leave the dialog waiting for good.
        m_waiting = true;
        updateEntry();
        DDFacebook::login(this);
    }
    return true;
}

void MXFriendCodeDlg::showOwnCode() {
    // The code is asked for again and not taken from the login's arguments. If it is still empty,
    // the hint to connect stays.
    const std::string own = DDFacebook::getFriendCode();
    m_ownCodeLabel->setString(
        own.empty() ? localText("Connect your account first to get your friend code.")
                    : MXScreenTexts::fillTexts(localText("Your code: %s"), {displayCode(own)}));
}

void MXFriendCodeDlg::fbLoginDidFinish(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, double) {
    m_waiting = false;
    showOwnCode();
    updateEntry();
}

void MXFriendCodeDlg::fbLoginDidFailed(const std::string&) {
    m_waiting = false;
    m_statusLabel->setString(
        localText("Error occurs while facebook's authorization, please retry."));
    updateEntry();
}

void MXFriendCodeDlg::updateEntry() {
    m_entryLabel->setString(displayCode(m_typed));
    // Adding needs all three: no request under way, a whole code typed and a code of the player's
    // own, which is empty until the host knows it.
    m_addButton->setEnabled(!m_waiting && m_typed.size() == kCodeLength &&
                            !DDFacebook::getFriendCode().empty());
}

void MXFriendCodeDlg::clickKey(engine::Ref* sender) {
    engine::Sound::current().playEffect(kButtonSound);
    auto* item = dynamic_cast<engine::Node*>(sender);
    auto* value =
        item != nullptr ? dynamic_cast<engine::RefValue*>(item->getUserObject()) : nullptr;
    if (value == nullptr) {
        return;
    }
    const int index = value->getValue().asInt();
    // Keeps the index inside the alphabet and the entry within eight characters; further keys
    // click but add nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= std::strlen(kCodeAlphabet) ||
        m_typed.size() >= kCodeLength) {
        return;
    }
    m_typed += kCodeAlphabet[index];
    updateEntry();
}

// Appends to what is already typed instead of replacing it. Lower case is accepted and foreign
// characters are skipped, so "abcd-efgh" on an empty entry gives "ABCDEFGH", and "a0b" gives "AB".
void MXFriendCodeDlg::typeCode(const std::string& code) {
    for (char c : code) {
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the terminating zero of the alphabet, so a zero character has to be
        // ruled out separately.
        if (std::strchr(kCodeAlphabet, upper) != nullptr && upper != '\0' &&
            m_typed.size() < kCodeLength) {
            m_typed += upper;
        }
    }
    updateEntry();
}

void MXFriendCodeDlg::clickDelete(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // pop_back on an empty string is undefined.
    if (!m_typed.empty()) {
        m_typed.pop_back();
    }
    updateEntry();
}

void MXFriendCodeDlg::clickAdd(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // Repeats part of the button's own condition because this method is public and can be called
    // without the button.
    if (m_waiting || m_typed.size() != kCodeLength) {
        return;
    }
    // Set before the request goes out, so that the callbacks, which lower the flag, have the last
    // word. It also blocks a second request meanwhile.
    m_waiting = true;
    m_statusLabel->setString(localText("Please wait a moment..."));
    updateEntry();
    DDFacebook::addFriendByCode(m_typed, this);
}

void MXFriendCodeDlg::clickClose(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    close();
}

void MXFriendCodeDlg::fbAddFriendDidFinish(bool mutual, const std::string& name) {
    m_waiting = false;
    // An empty entry disables the add button in updateEntry, so the same code is not sent twice by
    // a second tap.
    m_typed.clear();
    m_statusLabel->setString(MXScreenTexts::fillTexts(
        localText(mutual ? "You and %s are friends now."
                         : "%s will be your friend after adding your code."),
        {name}));
    updateEntry();
}

// The typed code is kept, so that the player can correct a single character and try again.
void MXFriendCodeDlg::fbAddFriendDidFailed(const std::string&) {
    m_waiting = false;
    m_statusLabel->setString(localText("Adding the friend failed, please check the code."));
    updateEntry();
}
