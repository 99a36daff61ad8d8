/*
 * Builds a node that carries a number label over an optional picture and keeps the label's text
 * and the node's visibility in step with the number. The factory runs the initialiser, which sizes
 * the node, places its children and sends the first number through the setter used for later
 * changes. The setter writes to the label, so it may be called only after initialisation has
 * succeeded.
 */
#include "SHBadgeNumber.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace SHUI {

namespace {
std::string overMaximum(unsigned maximum) {
    return std::to_string(maximum) + "+";
}
} // namespace

SHBadgeNumber* SHBadgeNumber::create(const std::string& background, int number,
                                     const std::string& fontName, float fontSize,
                                     engine::Color3B color, unsigned maximum) {
    auto* badge = new SHBadgeNumber;
    if (!badge->initWithBackground(background, number, fontName, fontSize, color, maximum)) {
        badge->release();
        return nullptr;
    }
    return engine::autoreleased(badge);
}

SHBadgeNumber::~SHBadgeNumber() = default;

bool SHBadgeNumber::initWithBackground(const std::string& background, int number,
                                       const std::string& fontName, float fontSize,
                                       engine::Color3B color, unsigned maximum) {
    if (!engine::Node::init()) {
        return false;
    }
    m_maximum = maximum;
    const float size = fontSize > 0 ? fontSize : kDefaultFontSize;
    if (!background.empty()) {
        m_backgroundSprite = engine::Sprite::create(background);
        if (m_backgroundSprite == nullptr) {
            return false;
        }
        setContentSize(m_backgroundSprite->getContentSize());
    } else {
        // As wide as the widest text the badge can show.
        engine::Label* widest = engine::Label::create(overMaximum(maximum), fontName, size);
        if (widest == nullptr) {
            return false;
        }
        setContentSize(widest->getContentSize());
    }
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size box = getContentSize();
    const engine::Vec2 centre(box.width / 2, box.height / 2);
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->setPosition(centre);
        addChild(m_backgroundSprite);
    }
    m_numberLabel = engine::Label::create("", fontName, size);
    if (m_numberLabel == nullptr) {
        return false;
    }
    m_numberLabel->setColor(color);
    m_numberLabel->setPosition(centre);
    addChild(m_numberLabel);
    m_number = number + 1; // so the first setNumber always draws
    setNumber(number);
    return true;
}

void SHBadgeNumber::setNumber(int number) {
    if (number == m_number) {
        return;
    }
    m_number = number;
    // The sign is tested before the cast because -1 as unsigned would be a huge value and count as
    // over the maximum. With a maximum of 99, 99 shows as "99" and 100 as "99+".
    const bool over = number > 0 && unsigned(number) > m_maximum;
    m_numberLabel->setString(over ? overMaximum(m_maximum) : std::to_string(number));
    setVisible(number >= 1);
}

} // namespace SHUI
