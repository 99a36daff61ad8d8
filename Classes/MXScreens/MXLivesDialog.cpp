/*
 * Sets up the picture body and the localised title that derived dialogs build on.
 * initWithTitlePicture must succeed first, because createCloseButton reads the body's position and
 * size. setTitlePicture changes only the texture, so the title keeps its node and its place.
 */
#include "MXLivesDialog.h"

#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

bool MXLivesDialog::initWithTitlePicture(const char* title, engine::Vec2 titleRise) {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    const engine::Vec2 middle(d.width / 2, d.height / 2);
    m_bodySprite = engine::Sprite::create("lobby/lifebigbar.png");
    // Without the body the dialog fails, while a missing title is tolerated and leaves
    // m_titleSprite null.
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(middle);
    addChild(m_bodySprite);
    m_titleSprite = engine::Sprite::create(SHLanguages::curLanguages()->valueForFile(title));
    if (m_titleSprite != nullptr) {
        m_titleSprite->setPosition(middle + titleRise);
        addChild(m_titleSprite, 1);
    }
    return true;
}

void MXLivesDialog::setTitlePicture(const char* title) {
    // A dialog that began without a title stays without one; no sprite is created here.
    if (m_titleSprite == nullptr) {
        return;
    }
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(
            SHLanguages::curLanguages()->valueForFile(title))) {
        m_titleSprite->setTexture(texture);
        m_titleSprite->setTextureRect({{0, 0}, texture->getContentSize()});
    }
}

engine::MenuItem* MXLivesDialog::createCloseButton(engine::SEL_MenuHandler handler) {
    engine::MenuItem* close =
        engine::MenuItemImage::create("lobby/x.png", "lobby/x_1.png", this, handler);
    if (close != nullptr) {
        // The body is centred on its position, so half its size leads to the corner: a 300 × 200
        // body at (240, 160) gives (390, 260). The button's own top-right corner is anchored
        // there, which keeps it inside the body.
        const engine::Vec2 corner =
            m_bodySprite->getPosition() + engine::Vec2(m_bodySprite->getContentSize().width / 2,
                                                       m_bodySprite->getContentSize().height / 2);
        close->setAnchorPoint(engine::Vec2(1, 1));
        close->setPosition(corner);
    }
    return close;
}
