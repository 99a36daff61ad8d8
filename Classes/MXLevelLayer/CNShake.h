#pragma once

#include "engine/Action.h"
#include "engine/Geometry.h"

/// Jitters a node around the position it had when the action started, with an amplitude that
/// falls evenly to 0 over the duration; then the node is back where it started.
class CNShake : public engine::ActionInterval {
public:
    /// `duration` in s; `amplitude` the largest offset in either axis at the start, in screen
    /// units; `interval` how much progress (summed over the updates) passes between two jitters.
    static CNShake* create(float duration, float amplitude, float interval);
    bool initWithDuration(float duration, float amplitude, float interval);
    CNShake* clone() const override;

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    /// Puts the node back at its origin when the shake has run to its end.
    void stop() override;

    /// Current amplitude, screen units.
    float getAmplitude() const { return m_amplitude; }
    /// The target's position when the action started.
    engine::Vec2 getOrigin() const { return m_origin; }

protected:
    CNShake() = default;
    ~CNShake() override = default;

private:
    float m_shakeDuration = 0;
    float m_amplitude = 0;
    float m_startAmplitude = 0;
    float m_interval = 0;
    float m_accumulator = 0;
    engine::Vec2 m_origin;
};
