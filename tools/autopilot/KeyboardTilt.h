#pragma once

/// The tilt a desktop player makes with the lean keys: held, a key eases the accelerometer's x
/// towards −0.3 g or +0.3 g; released, back towards 0. Every frame the reading moves the share
/// 1 − exp(−frame time / 0.08 s) of the way to the key's target and snaps onto it once within
/// 0.002 g, exactly as the desktop host's key mapping does, so a script of key presses rides
/// the same in the tools as on the keyboard.
class KeyboardTilt {
public:
    /// Tilt of a lean key held down, g.
    static constexpr double kKeyTilt = 0.3;
    /// Time constant of the easing, s.
    static constexpr double kTimeConstant = 0.08;
    /// Distance from the target within which the tilt snaps onto it, g.
    static constexpr double kSnap = 0.002;

    /// Eases the tilt over one frame of `seconds` towards `target` (−0.3, 0 or +0.3 g) and
    /// returns the reading.
    double step(double target, double seconds);
    /// The reading now, g.
    double tilt() const { return m_tilt; }

private:
    double m_tilt = 0;
    /// The frame time the share below was worked out for (0: none yet), s.
    double m_shareSeconds = 0;
    /// 1 − exp(−m_shareSeconds / kTimeConstant): frames all last the same, so the share is
    /// worked out once, not every frame.
    double m_share = 0;
};
