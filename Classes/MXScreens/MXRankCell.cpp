/*
 * Builds one leaderboard row once and refills it each time the table hands it out again. The
 * labels and the avatar sprite are made in initRankCell and stay children of the cell; setRow then
 * changes only their contents. Because a cell is reused, setRow has to undo what the previous row
 * left behind, such as a shrunken font or another rider's picture.
 */
#include "MXRankCell.h"

#include "MXUtility.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {
constexpr const char* kFont = "Helvetica-Bold";
constexpr const char* kDefaultAvatar = "lobby/touxiang.png";
constexpr engine::Size kNameBox{170, 50};
constexpr engine::Size kRankBox{50, 50};
constexpr engine::Size kTimeBox{170, 50};
constexpr engine::Size kAvatarBox{30, 30};
constexpr float kSmallestNameSize = 9;

float ui(float value) {
    return SHPlatform::sharedPlatform()->getUIValue(value);
}
} // namespace

MXRankCell* MXRankCell::create(const std::string& reuseIdentifier) {
    auto* cell = new MXRankCell;
    if (!cell->initRankCell(reuseIdentifier)) {
        cell->release();
        return nullptr;
    }
    return engine::autoreleased(cell);
}

MXRankCell::~MXRankCell() = default;

bool MXRankCell::initRankCell(const std::string& reuseIdentifier) {
    if (!MXColorCell::initWithImage("", reuseIdentifier)) {
        return false;
    }
    setBackground("shop/bd_2.png");
    const float size = ui(kFontSize);
    m_nameLabel = engine::Label::create("", kFont, size, kNameBox, engine::TextHAlignment::Left,
                                        engine::TextVAlignment::Center);
    m_avatar = engine::Sprite::create(kDefaultAvatar);
    m_rankLabel = engine::Label::create("", kFont, size, kRankBox, engine::TextHAlignment::Center,
                                        engine::TextVAlignment::Center);
    m_timeLabel = engine::Label::create("", kFont, size, kTimeBox, engine::TextHAlignment::Right,
                                        engine::TextVAlignment::Center);
    // All four parts are checked before any is positioned or added; on false, create releases the
    // half-built cell.
    if (m_nameLabel == nullptr || m_avatar == nullptr || m_rankLabel == nullptr ||
        m_timeLabel == nullptr) {
        return false;
    }
    // Records which picture the sprite shows, so the first setRow with an empty avatar loads
    // nothing.
    m_avatarImage = kDefaultAvatar;
    m_nameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_nameLabel->setPosition(engine::Vec2(ui(kNameLeft), ui(kRowY)));
    m_avatar->setPosition(engine::Vec2(ui(kAvatarX), ui(kRowY)));
    MXUtility::scaleNode(m_avatar, kAvatarBox);
    m_rankLabel->setPosition(engine::Vec2(ui(kRankX), ui(kRowY)));
    m_timeLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_timeLabel->setPosition(engine::Vec2(ui(kTimeRight), ui(kRowY)));
    addChild(m_nameLabel);
    addChild(m_avatar);
    addChild(m_rankLabel);
    addChild(m_timeLabel);
    return true;
}

void MXRankCell::setRow(const std::string& background, const std::string& rank,
                        const std::string& name, const std::string& time,
                        const std::string& avatar) {
    setBackground(background);
    m_rankLabel->setString(rank);
    // A friend's name is theirs to choose: a long one gets a smaller font (and a second line
    // at the smallest) rather than running over the rows around it.
    m_nameLabel->setFontSize(ui(kFontSize));
    // The full font size is restored before each new name, or a short name would inherit the small
    // font of the row shown before it.
    m_nameLabel->setString(name);
    if (!m_nameLabel->shrinkToFit(ui(kSmallestNameSize), 1)) {
        m_nameLabel->shrinkToFit(ui(kSmallestNameSize), 2);
    }
    m_timeLabel->setString(time);
    const std::string picture = avatar.empty() ? kDefaultAvatar : avatar;
    // The recorded name changes only after the texture has loaded. A failed load therefore keeps
    // the old picture and is tried again at the next setRow.
    if (picture != m_avatarImage) {
        if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(picture)) {
            m_avatar->setTexture(texture);
            m_avatar->setTextureRect({{0, 0}, texture->getContentSize()});
            // The old picture's scale is dropped first, so the fit to the box starts from the new
            // texture's own size.
            m_avatar->setScale(1);
            MXUtility::scaleNode(m_avatar, kAvatarBox);
            m_avatarImage = picture;
        }
    }
}
