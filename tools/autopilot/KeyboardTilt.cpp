#include "KeyboardTilt.h"

#include <cmath>

double KeyboardTilt::step(double target, double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) {
        m_tilt += (target - m_tilt) * (1.0 - std::exp(-seconds / kTimeConstant));
    }
    if (std::abs(target - m_tilt) < kSnap) {
        m_tilt = target;
    }
    return m_tilt;
}
