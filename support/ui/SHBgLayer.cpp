/*
 * Shows one picture centred in the window and scaled to cover it. The factories and the file
 * initialiser all lead to initWithTexture, which creates the sprite and fixes its position and
 * scale. setBackground later swaps the texture on that same sprite.
 */
#include "SHBgLayer.h"

#include "SHPlatform.h"
#include "SHUtility.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace SHUI {

SHBgLayer* SHBgLayer::create(const std::string& fileName) {
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(fileName);
    if (texture == nullptr) {
        return nullptr;
    }
    return create(texture);
}

SHBgLayer* SHBgLayer::create(engine::Texture2D* texture) {
    auto* layer = new SHBgLayer;
    if (!layer->initWithTexture(texture)) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

SHBgLayer::~SHBgLayer() = default;

bool SHBgLayer::initWithFile(const std::string& fileName) {
    return initWithTexture(engine::TextureCache::getInstance()->addImage(fileName));
}

bool SHBgLayer::initWithTexture(engine::Texture2D* texture) {
    // The null test comes first, so a picture the cache could not load ends here; initWithFile
    // relies on this and does no check of its own.
    if (texture == nullptr || !engine::Layer::init()) {
        return false;
    }
    m_backgroundSprite = engine::Sprite::createWithTexture(texture);
    if (m_backgroundSprite == nullptr) {
        return false;
    }
    addChild(m_backgroundSprite);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_backgroundSprite->setPosition(engine::Vec2(window.width / 2, window.height / 2));
    const engine::Size device = SHPlatform::sharedPlatform()->getDeviceSize();
    const engine::Size picture = texture->getContentSize();
    // Both sides must exceed the design size: with 480 × 320, a 960 × 640 picture is scaled by its
    // own size, while 1000 × 300 falls back to the design size because 300 is not above 320.
    const bool larger = picture.width > device.width && picture.height > device.height;
    m_backgroundSprite->setScale(
        SHSupports::SHUtility::calculateFillScaleTimes(larger ? picture : device));
    return true;
}

void SHBgLayer::setBackground(const std::string& fileName) {
    setBackground(engine::TextureCache::getInstance()->addImage(fileName));
}

void SHBgLayer::setBackground(engine::Texture2D* texture) {
    if (m_backgroundSprite == nullptr || texture == nullptr) {
        return;
    }
    const engine::Size size = texture->getContentSize();
    m_backgroundSprite->setTexture(texture);
    // The rectangle has to follow the new texture, or the sprite would go on using the area of the
    // old picture. Scale and position stay as initialisation set them.
    m_backgroundSprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
}

} // namespace SHUI
