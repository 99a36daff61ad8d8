/*
 * Builds one table row from sprites and labels and lets its owner change the bar picture and the
 * text in place, so a row can be filled again. init creates the children and then relies on
 * setContentSize, the one place that positions them. setText and setBar need a row whose init has
 * succeeded, since they use the children without testing them.
 */
#include "MXLifeCell.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {
constexpr const char* kFont = "Helvetica-Bold";
constexpr float kTextSize = 14;
constexpr float kSmallestTextSize = 9;
constexpr engine::Vec2 kTextAt{135, 29};
constexpr engine::Vec2 kLifeAt{232, 29};
constexpr engine::Vec2 kCountAt{255, 29};
constexpr engine::Vec2 kCheckAt{280, 29};
constexpr engine::Vec2 kAvatarAt{30, 30};
} // namespace

MXLifeCell* MXLifeCell::create() {
    auto* cell = new MXLifeCell;
    if (!cell->init()) {
        cell->release();
        return nullptr;
    }
    return engine::autoreleased(cell);
}

MXLifeCell::~MXLifeCell() = default;

bool MXLifeCell::init() {
    if (!engine::TableViewCell::init()) {
        return false;
    }
    m_bar = engine::Sprite::create("lobby/Lbar.png");
    m_lifeIcon = engine::Sprite::create("lobby/littlelife.png");
    m_countLabel =
        engine::Label::create("x1", kFont, 18, engine::Size(50, 30), engine::TextHAlignment::Center,
                              engine::TextVAlignment::Center);
    m_checkMark = engine::Sprite::create("lobby/duihao.png");
    m_textLabel =
        engine::Label::create("", kFont, kTextSize, engine::Size(170, 50),
                              engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    m_avatar = engine::Sprite::create("lobby/touxiang.png");
    // Checked in one go before anything is added, which is why the other methods can use these
    // pointers directly.
    if (m_bar == nullptr || m_lifeIcon == nullptr || m_countLabel == nullptr ||
        m_checkMark == nullptr || m_textLabel == nullptr || m_avatar == nullptr) {
        return false;
    }
    // Has to name the picture loaded above, because setBar compares with it to skip a needless
    // texture change.
    m_barPicture = "lobby/Lbar.png";
    m_checkMark->setVisible(false);
    for (engine::Node* child : std::initializer_list<engine::Node*>{
             m_bar, m_textLabel, m_lifeIcon, m_countLabel, m_checkMark, m_avatar}) {
        child->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(child);
    }
    setContentSize(engine::Size(309, 55));
    return true;
}

void MXLifeCell::setContentSize(engine::Size size) {
    engine::TableViewCell::setContentSize(size);
    // The base class may set a size before the children exist; m_bar stands for all of them here.
    if (m_bar == nullptr) {
        return;
    }
    // Only the bar follows the size: at 309 × 55 its centre is (154.5, 27.5). The other children
    // keep fixed points meant for that size.
    m_bar->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    m_textLabel->setPosition(kTextAt);
    m_lifeIcon->setPosition(kLifeAt);
    m_countLabel->setPosition(kCountAt);
    m_checkMark->setPosition(kCheckAt);
    m_avatar->setPosition(kAvatarAt);
}

void MXLifeCell::setText(const std::string& text) {
    // An earlier long text may have left a smaller font, so each text starts again from 14 and
    // shrinks to 9 at the least.
    m_textLabel->setFontSize(kTextSize);
    m_textLabel->setString(text);
    m_textLabel->shrinkToFit(kSmallestTextSize);
}

void MXLifeCell::setBar(const std::string& picture) {
    if (picture == m_barPicture) {
        return;
    }
    // When the picture can't be loaded, the old bar and its name both stay, so a later call with
    // the same name tries again.
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(picture)) {
        m_bar->setTexture(texture);
        // The rectangle must follow the texture, or the sprite would go on showing an area of the
        // old picture's size.
        m_bar->setTextureRect({{0, 0}, texture->getContentSize()});
        m_barPicture = picture;
    }
}
