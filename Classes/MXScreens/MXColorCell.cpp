/*
 * A table cell with an optional picture in its centre and an optional background stretched to fill
 * it. Both are placed in setContentSize(), so the cell needs a size before it looks right, and
 * setBackground() calls it again to fit a new picture. A picture that fails to load is left out
 * and the cell stays usable.
 */
#include "MXColorCell.h"

#include "engine/Sprite.h"

namespace {
constexpr int kBackgroundZOrder = -1;
}

MXColorCell* MXColorCell::create(const std::string& image, const std::string& reuseIdentifier) {
    auto* cell = new MXColorCell;
    if (!cell->initWithImage(image, reuseIdentifier)) {
        cell->release();
        return nullptr;
    }
    return engine::autoreleased(cell);
}

MXColorCell::~MXColorCell() = default;

bool MXColorCell::initWithImage(const std::string& image, const std::string& reuseIdentifier) {
    if (!engine::TableViewCell::init()) {
        return false;
    }
    setReuseIdentifier(reuseIdentifier);
    if (!image.empty()) {
        m_sprite = engine::Sprite::create(image);
        if (m_sprite != nullptr) {
            addChild(m_sprite);
        }
    }
    return true;
}

void MXColorCell::setBackground(const std::string& image) {
    // Skips the reload when a reused cell gets the same background. If the name matches but the
    // earlier load failed, it tries again.
    if (image == m_backgroundImage && (m_background != nullptr || image.empty())) {
        return;
    }
    if (m_background != nullptr) {
        m_background->removeFromParentAndCleanup(true);
        m_background = nullptr;
    }
    m_backgroundImage = image;
    if (!image.empty()) {
        m_background = engine::Sprite::create(image);
        if (m_background != nullptr) {
            addChild(m_background, kBackgroundZOrder);
        }
    }
    setContentSize(getContentSize());
}

void MXColorCell::setContentSize(engine::Size size) {
    engine::TableViewCell::setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    if (m_sprite != nullptr) {
        m_sprite->setPosition(centre);
    }
    if (m_background != nullptr) {
        const engine::Size picture = m_background->getContentSize();
        m_background->setPosition(centre);
        // Guards the divisions and avoids a scale of zero. A 309 by 55 cell with a 103 by 55
        // picture gets scales of 3 and 1, so proportions are not kept.
        if (picture.width > 0 && picture.height > 0 && size.width > 0 && size.height > 0) {
            m_background->setScaleX(size.width / picture.width);
            m_background->setScaleY(size.height / picture.height);
        }
    }
}
