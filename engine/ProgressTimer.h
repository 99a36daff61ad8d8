#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Sprite;

/// How a progress timer uncovers its sprite.
enum class ProgressTimerType : std::uint8_t {
    /// A rectangle of the sprite grows from the midpoint along the axes of the change rate.
    Bar,
};

/// Shows part of a sprite according to a percentage: a bar that fills as the percentage grows
/// from 0 (nothing drawn) to 100 (the whole sprite). The midpoint (fractions of the sprite,
/// (0, 0) bottom-left) is where the bar grows from; the bar change rate says how much each axis
/// follows the percentage: (1, 0) fills from the midpoint sideways only — midpoint (0, y) fills
/// left to right — and (0, 1) upwards only. The drawn quad is cut to the uncovered part, with
/// the texture coordinates cut to match, so the picture does not stretch. The timer's content
/// size is the sprite's; the sprite's own position and transform are not used.
class ProgressTimer : public Node {
public:
    /// A bar timer over a sprite (retained); nullptr without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(ProgressTimerType type) { m_type = type; }
    ProgressTimerType getType() const { return m_type; }
    /// 0 to 100; values outside are clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    /// Where the bar grows from, as fractions of the sprite (each clamped to 0–1).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    /// How much each axis follows the percentage (each clamped to 0–1).
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return m_barChangeRate; }
    /// Shows the sprite backwards: the bar shrinks towards the midpoint as the percentage grows.
    void setReverseProgress(bool reverse) { m_reverse = reverse; }
    bool isReverseProgress() const { return m_reverse; }

    /// The sprite that is uncovered (retained); its colour and opacity tint the drawing.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }

    void setOpacity(std::uint8_t opacity) override;
    void setColor(Color3B color) override;

    /// The uncovered part in fractions of the sprite: bottom-left and top-right corners (equal
    /// when nothing shows).
    Rect visibleFraction() const;
    /// The quad as `draw` submits it, in the timer's own coordinates; false when nothing shows.
    bool localQuad(Quad& quad) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

    ProgressTimerType m_type = ProgressTimerType::Bar;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
    Sprite* m_sprite = nullptr; // retained
};

} // namespace engine
