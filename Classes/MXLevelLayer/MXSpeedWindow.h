#pragma once

#include <array>
#include <cstddef>

/// The speeds of the last second of frames and their mean, for the race's zoom.
///
/// The mean is the plain sum of the window's speeds, added oldest to newest in single precision,
/// over their count: the zoom, and so the camera and the pit floor, depend on those exact bits.
/// Adding the 60 speeds one after the other every frame is a chain of dependent additions; here
/// each window that is still filling keeps its own running sum, started when its oldest speed
/// came in, and every new speed is added to all of them at once (independent additions, in the
/// same order and with the same rounding as the walk from oldest to newest).
class MXSpeedWindow {
public:
    /// Speeds in the window once it is full (one second of frames).
    static constexpr std::size_t kSize = 60;

    /// Adds the newest speed (m/s); once the window is full it replaces the oldest.
    void push(float speed);
    /// Empties the window.
    void clear();
    /// Number of speeds in the window, at most `kSize`.
    std::size_t count() const { return m_count; }
    /// Mean of the speeds in the window (m/s), 0 while it is empty.
    float mean() const { return m_count == 0 ? 0.0f : m_sum / static_cast<float>(m_count); }

private:
    // m_sums[k] is the running sum of the window whose oldest speed is the one pushed at a push
    // number ≡ k (mod kSize), counted from the last clear.
    std::array<float, kSize> m_sums{};
    std::size_t m_next = 0; // slot of the next push: its push number mod kSize
    std::size_t m_count = 0;
    float m_sum = 0; // sum of the window as it is now
};
