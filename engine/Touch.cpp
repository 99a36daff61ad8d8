/*
 * Stores a finger's points as raw window pixels and converts them on each read, so every
 * design-unit getter goes through convertToDesign and follows the director's current scale.
 */
#include "engine/Touch.h"

#include "engine/Director.h"

namespace engine {

Touch* Touch::create(int id, Vec2 pixelLocation) {
    auto* touch = new Touch;
    touch->setTouchInfo(id, pixelLocation);
    return autoreleased(touch);
}

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, Vec2 pixelLocation) {
    m_id = id;
    // The first call has no earlier point, so previous equals current and getDelta returns zero.
    m_previousPoint = m_startSet ? m_point : pixelLocation;
    m_point = pixelLocation;
    if (!m_startSet) {
        m_startPoint = pixelLocation;
        m_startSet = true;
    }
}

Vec2 Touch::getLocation() const {
    return convertToDesign(m_point);
}

Vec2 Touch::getPreviousLocation() const {
    return convertToDesign(m_previousPoint);
}

Vec2 Touch::getStartLocation() const {
    return convertToDesign(m_startPoint);
}

Vec2 Touch::getDelta() const {
    // The window height cancels out: at scale 2, moving from pixel y 300 to 280 gives +10.
    return getLocation() - getPreviousLocation();
}

Vec2 Touch::convertToDesign(Vec2 pixelLocation) {
    const Director* director = Director::getInstance();
    const float scale = director->getContentScaleFactor();
    const float heightInPixels = director->getWinSizeInPixels().height;
    // Avoids dividing by zero; the result is then the origin.
    if (scale <= 0) {
        return {};
    }
    // With scale 2 and height 640, pixel (100, 40) becomes (50, 300).
    return {pixelLocation.x / scale, (heightInPixels - pixelLocation.y) / scale};
}

Vec2 Touch::convertToPixels(Vec2 designLocation) {
    const Director* director = Director::getInstance();
    const float scale = director->getContentScaleFactor();
    const float heightInPixels = director->getWinSizeInPixels().height;
    return {designLocation.x * scale, heightInPixels - designLocation.y * scale};
}

} // namespace engine
