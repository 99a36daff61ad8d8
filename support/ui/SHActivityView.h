#pragma once

#include "SHPopLayerBase.h"

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace SHUI {

/// The busy indicator that covers the screen while the host or the server works: a spinner
/// ("gt_zr12.png" … "gt_zr1.png", 0.08 s a picture) in the middle of the window, a text under it
/// and, when there is a text, dots after it that count up every half second. Dimmed, it is a
/// dark modal layer that swallows every touch below the menu priority; not dimmed, it is
/// transparent at priority 0, so menus still work and it only takes touches nothing else takes.
class SHActivityView : public SHPopLayerBase {
public:
    /// nullptr on failure.
    static SHActivityView* create(bool dimmed, const std::string& text);
    virtual bool initWithDimmed(bool dimmed, const std::string& text);

    engine::Sprite* getSpinner() const { return m_spinner; }
    engine::Label* getTextLabel() const { return m_textLabel; }
    engine::Label* getDotsLabel() const { return m_dotsLabel; }
    /// 0–3: how many dots show now.
    int getDotsCount() const { return m_dotsCount; }
    /// Shows the dots of the current count and moves the count on (3 wraps to 0).
    void updateDots(float dt);

    /// The spinner's pictures and the time of each, and the text's place below the spinner.
    static constexpr const char* kSpinnerFormat = "gt_zr%d.png";
    static constexpr int kSpinnerFrames = 12;
    static constexpr float kSpinnerFrameDelay = 0.08f; // s
    static constexpr float kTextDropPoints = 40;
    static constexpr float kFontSize = 18;
    static constexpr float kDotsInterval = 0.5f; // s

protected:
    SHActivityView() = default;
    ~SHActivityView() override;

    engine::Sprite* m_spinner = nullptr;  // child
    engine::Label* m_textLabel = nullptr; // child
    engine::Label* m_dotsLabel = nullptr; // child
    int m_dotsCount = 0;
};

} // namespace SHUI
