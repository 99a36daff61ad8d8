/*
 * Turns a string into a row of child sprites by looking each character up in a map of picture
 * names. Both ways of setting a text end in setTextWithSpace, which throws the old sprites away
 * and builds new ones; setText only feeds it the stored settings. Map entries must be in place
 * before the text is set, since adding one later changes nothing on screen until the next layout.
 * Colour and opacity live in the node and are copied to the sprites both when they are built and
 * when they are changed.
 */
#include "VXImageLabelSprite.h"

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

#include <algorithm>

VXImageLabelSprite* VXImageLabelSprite::node() {
    auto* label = new VXImageLabelSprite;
    if (!label->init()) {
        label->release();
        return nullptr;
    }
    return engine::autoreleased(label);
}

VXImageLabelSprite::~VXImageLabelSprite() = default;

void VXImageLabelSprite::mapTextWithImageName(const std::string& character,
                                              const std::string& pictureName) {
    m_characterMap[character] = pictureName;
}

void VXImageLabelSprite::setText(const std::string& text) {
    setTextWithSpace(text, m_space, m_fileType, m_alignment);
}

void VXImageLabelSprite::setTextWithSpace(const std::string& text, float space, int fileType,
                                          int alignment) {
    m_space = space;
    m_text = text;
    // The list holds plain pointers to the children, so it is emptied before they are removed.
    // Every child goes, including one that other code added to the label.
    m_glyphs.clear();
    removeAllChildrenWithCleanup(true);
    m_maxHeight = 0;
    if (text.size() < 2) {
        m_space = 0;
    }
    float sum = 0;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Lookup takes one char at a time, so an entry with a longer key is never found.
    for (char c : text) {
        const auto entry = m_characterMap.find(std::string(1, c));
        if (entry == m_characterMap.end()) {
            continue;
        }
        engine::Sprite* glyph = nullptr;
        if (fileType == kVXImageLabelSpriteFileTypeFrame) {
            if (engine::SpriteFrame* frame = frames->spriteFrameByName(entry->second)) {
                glyph = engine::Sprite::createWithSpriteFrame(frame);
            }
        } else {
            glyph = engine::Sprite::create(entry->second);
        }
        if (glyph == nullptr) {
            continue;
        }
        m_glyphs.push_back(glyph);
        const engine::Size size = glyph->getContentSize();
        m_maxHeight = std::max(m_maxHeight, size.height);
        sum += size.width + m_space;
    }
    // The loop adds a gap after every glyph, so one is taken off. Three glyphs 10 wide with space
    // 2 give sum 36 and width 34; centred, startX is -17 and they stand at -17, -5 and 7.
    const float width = sum - m_space;
    setAnchorPoint(engine::Vec2(0, 0));
    float startX = 0;
    if (alignment == kVXImageLabelSpriteTextAlignmentCenter) {
        startX = -width / 2;
    } else if (alignment != kVXImageLabelSpriteTextAlignmentLeft) {
        startX = -width;
    }
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        engine::Sprite* glyph = m_glyphs[i];
        glyph->setColor(m_color);
        glyph->setOpacity(m_opacity);
        glyph->setAnchorPoint(engine::Vec2(0, 0));
        // Each glyph's own width times its index: the fonts are fixed-width.
        glyph->setPosition(
            engine::Vec2(float(i) * (glyph->getContentSize().width + m_space) + startX, 0));
        addChild(glyph);
    }
    m_totalWidth = width;
}

void VXImageLabelSprite::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
}

void VXImageLabelSprite::setOpacity(std::uint8_t opacity) {
    engine::Node::setOpacity(opacity);
    for (engine::Sprite* glyph : m_glyphs) {
        glyph->setOpacity(opacity);
    }
}

void VXImageLabelSprite::setColor(engine::Color3B color) {
    engine::Node::setColor(color);
    for (engine::Sprite* glyph : m_glyphs) {
        glyph->setColor(color);
    }
}
