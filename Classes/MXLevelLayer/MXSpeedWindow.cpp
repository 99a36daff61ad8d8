#include "MXSpeedWindow.h"

void MXSpeedWindow::push(float speed) {
    for (float& sum : m_sums) {
        sum += speed;
    }
    // The window that starts with this speed begins from zero, as a walk over it would (0 + -0
    // is +0); its slot held the window that ended with the previous push.
    m_sums[m_next] = 0.0f + speed;
    if (m_count < kSize) {
        // Still filling: the window starts at the first push.
        ++m_count;
        m_sum = m_sums[0];
    } else {
        // Full: the oldest speed came kSize - 1 pushes ago, one slot on.
        m_sum = m_sums[(m_next + 1) % kSize];
    }
    m_next = (m_next + 1) % kSize;
}

void MXSpeedWindow::clear() {
    m_sums.fill(0);
    m_next = 0;
    m_count = 0;
    m_sum = 0;
}
