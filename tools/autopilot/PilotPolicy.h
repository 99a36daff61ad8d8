#pragma once

#include "InputScript.h"

class RideSession;

/// How the pilot rides a stretch of the level. The search tries several and switches between
/// them at chosen frames; the defaults ride a plain track flat out.
struct PilotSettings {
    /// Lean per radian of attitude error on the ground, g/rad.
    float groundGain = 1.2f;
    /// Lean per rad/s of spin on the ground, g·s/rad.
    float groundDamping = 0.12f;
    /// Lean per radian of attitude error in the air, g/rad.
    float airGain = 1.0f;
    /// Lean per rad/s of spin in the air, g·s/rad.
    float airDamping = 0.1f;
    /// Attitude the pilot holds above the ground's slope, rad (positive: nose up).
    float noseBias = 0.0f;
    /// Nose-up error at which the throttle is lifted on the ground so the bike does not flip
    /// over backwards, rad.
    float wheelieLimit = 0.5f;
    /// Speed above which the pilot stops driving, m/s.
    float speedCap = 100.0f;
    /// Throttle held while the bike is on the ground: 1 accelerate, 0 coast, 2 brake.
    int groundThrottle = 1;
    /// Throttle held in the air.
    int airThrottle = 1;
    /// When set, the pilot holds `lean` whatever the bike does.
    bool holdLean = false;
    /// Lean held with `holdLean`, g.
    float lean = 0.0f;
};

/// The pilot's reflexes: from the bike's state after the last frame it picks the throttle and
/// the lean of the next one. It looks at the ride the way a player looks at the screen (the
/// ground under and ahead of the bike, the bike's attitude and speed); everything it decides
/// goes in through the controls, so the choices written down as a script ride the same again.
class PilotPolicy {
public:
    /// Lean steps the pilot uses, g (scripts stay short and readable).
    static constexpr float kLeanStep = 0.05f;
    /// The bike uses at most this lean, g.
    static constexpr float kMaxLean = 0.3f;

    /// Throttle and lean for the session's next frame.
    static InputLine decide(const RideSession& session, const PilotSettings& settings);
};
