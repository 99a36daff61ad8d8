#include "KeyboardTilt.h"

#include <cmath>

double KeyboardTilt::step(double target, double seconds) {
    if (m_tilt == target) {
        // Resting on the key's tilt: the easing would add nothing and the snap would keep it.
        m_tilt = target;
        return m_tilt;
    }
    if (seconds > 0 && std::isfinite(seconds)) {
        if (seconds != m_shareSeconds) {
            m_shareSeconds = seconds;
            m_share = 1.0 - std::exp(-seconds / kTimeConstant);
        }
        m_tilt += (target - m_tilt) * m_share;
    }
    if (std::abs(target - m_tilt) < kSnap) {
        m_tilt = target;
    }
    return m_tilt;
}
