#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace SHUI {

/// A number badge (the lobby's message button): the number on an optional background picture,
/// shown as "<maximum>+" above the maximum, and hidden while the number is below 1.
class SHBadgeNumber : public engine::Node {
public:
    /// `background` may be empty; font size 0 means 12. nullptr on failure.
    static SHBadgeNumber* create(const std::string& background, int number,
                                 const std::string& fontName, float fontSize, engine::Color3B color,
                                 unsigned maximum);
    virtual bool initWithBackground(const std::string& background, int number,
                                    const std::string& fontName, float fontSize,
                                    engine::Color3B color, unsigned maximum);

    /// Shows a number; nothing happens when it is the one shown.
    void setNumber(int number);
    int getNumber() const { return m_number; }
    unsigned getMaximum() const { return m_maximum; }
    engine::Label* getNumberLabel() const { return m_numberLabel; }
    engine::Sprite* getBackgroundSprite() const { return m_backgroundSprite; }

    /// Font size used when none is given, points.
    static constexpr float kDefaultFontSize = 12;

protected:
    SHBadgeNumber() = default;
    ~SHBadgeNumber() override;

    int m_number = 0;
    unsigned m_maximum = 0;
    engine::Sprite* m_backgroundSprite = nullptr; // child, optional
    engine::Label* m_numberLabel = nullptr;       // child
};

} // namespace SHUI
