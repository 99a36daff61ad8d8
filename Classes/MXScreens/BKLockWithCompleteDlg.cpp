/*
 * Builds a notice out of pictures on a body sprite centred on the screen, with two buttons that
 * share one handler. create() runs init() and returns an autoreleased dialog, or nullptr when a
 * picture or button it needs cannot be made. Everything except the body is attached to the body,
 * so the layout is worked out in the body's own points.
 */
#include "BKLockWithCompleteDlg.h"

#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

namespace {
constexpr float kButtonBottom = 25; // points on the body
constexpr float kTopMargin = 25;    // points

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}
} // namespace

BKLockWithCompleteDlg* BKLockWithCompleteDlg::create() {
    auto* dialog = new BKLockWithCompleteDlg;
    if (!dialog->init()) {
        // Gives up the reference that new made; the caller gets nothing to clean up.
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

BKLockWithCompleteDlg::~BKLockWithCompleteDlg() = default;

bool BKLockWithCompleteDlg::init() {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("pop/j_db.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();

    engine::MenuItem* ok =
        engine::MenuItemImage::create(localFile("pop/ok_1.png"), localFile("pop/ok_2.png"), this,
                                      engine::menu_selector(&BKLockWithCompleteDlg::clickClose));
    engine::MenuItem* close =
        engine::MenuItemImage::create("lobby/x.png", "lobby/x_1.png", this,
                                      engine::menu_selector(&BKLockWithCompleteDlg::clickClose));
    // Both buttons are dereferenced below, so a missing picture has to end init() here.
    if (ok == nullptr || close == nullptr) {
        return false;
    }
    ok->setAnchorPoint(engine::Vec2(0.5f, 0));
    ok->setPosition(engine::Vec2(body.width / 2, kButtonBottom));
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(engine::Vec2(body.width, body.height));
    engine::Menu* menu = engine::Menu::createWithArray({ok, close});
    // With the menu at zero, the button positions above count from the body's lower left corner.
    menu->setPosition(engine::Vec2());
    m_bodySprite->addChild(menu);

    engine::Sprite* first = engine::Sprite::create(localFile("pop/j_nr1.png"));
    engine::Sprite* box = engine::Sprite::create("lobby/xz_1.png");
    engine::Sprite* hint = engine::Sprite::create(localFile("pop/j_nr2.png"));
    if (first == nullptr || box == nullptr || hint == nullptr) {
        return false;
    }
    first->setAnchorPoint(engine::Vec2(0.5f, 1));
    first->setPosition(engine::Vec2(body.width / 2, body.height - kTopMargin));
    m_bodySprite->addChild(first);
    // The second line, centred across the body, halfway between the first line and OK.
    const float lineWidth = box->getContentSize().width + kLineGap + hint->getContentSize().width;
    // The midpoint of the free space between the first picture's lower edge and the top of OK.
    // With a body 200 high, a first picture of 60 and an OK of 45, the edges are 115 and 70, so
    // the line sits at 92.5.
    const float lineY = (body.height - kTopMargin - first->getContentSize().height + kButtonBottom +
                         ok->getContentSize().height) /
                        2;
    // The right edge of the box, from which both pictures are placed. With a body 300 wide, a box
    // of 30 and a hint of 166, the line is 200 wide and boxRight is 80: the box covers 50 to 80
    // and the hint 84 to 250, leaving 50 on each side.
    const float boxRight = body.width / 2 - lineWidth / 2 + box->getContentSize().width;
    box->setAnchorPoint(engine::Vec2(1, 0.5f));
    box->setPosition(engine::Vec2(boxRight, lineY));
    hint->setAnchorPoint(engine::Vec2(0, 0.5f));
    hint->setPosition(engine::Vec2(boxRight + kLineGap, lineY));
    m_bodySprite->addChild(box);
    m_bodySprite->addChild(hint);
    return true;
}

void BKLockWithCompleteDlg::clickClose(engine::Ref*) {
    engine::Sound::current().playEffect("button.mp3");
    close();
}
