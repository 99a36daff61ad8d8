#include "MXPitCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

void MXPitCursor::reset(const std::vector<CNLineTag>& lines) {
    struct Span {
        float left, right, y;
    };
    std::vector<Span> spans;
    spans.reserve(lines.size());
    for (const CNLineTag& line : lines) {
        const bool leftToRight = !(line.start.x > line.end.x);
        const engine::Vec2 p = leftToRight ? line.start : line.end;
        const engine::Vec2 q = leftToRight ? line.end : line.start;
        // No x lies strictly between the ends of a vertical line (or one with an end that is not
        // a number), and no y lies below a left end that is not a number.
        if (p.x < q.x && !std::isnan(p.y)) {
            spans.push_back({p.x, q.x, p.y});
        }
    }
    m_ends.clear();
    for (const Span& span : spans) {
        m_ends.push_back(span.left);
        m_ends.push_back(span.right);
    }
    std::sort(m_ends.begin(), m_ends.end());
    m_ends.erase(std::unique(m_ends.begin(), m_ends.end()), m_ends.end());
    constexpr float kNone = -std::numeric_limits<float>::infinity(); // nothing lies below it
    m_highestLeft.assign(m_ends.empty() ? 0 : 2 * m_ends.size() - 1, kNone);
    for (const Span& span : spans) {
        const std::size_t first =
            std::size_t(std::lower_bound(m_ends.begin(), m_ends.end(), span.left) - m_ends.begin());
        const std::size_t last = std::size_t(
            std::lower_bound(m_ends.begin(), m_ends.end(), span.right) - m_ends.begin());
        // The line is over the stretches from its left end to its right end and over the ends
        // between them, not over its own two ends.
        for (std::size_t piece = 2 * first + 1; piece < 2 * last; ++piece) {
            m_highestLeft[piece] = std::max(m_highestLeft[piece], span.y);
        }
    }
    m_end = 0;
    m_low = m_high = 0;
    m_open = true;
}

bool MXPitCursor::isBelowAPit(float x, float y) {
    const bool inPiece = m_open ? (m_low < x && x < m_high) : x == m_low;
    if (!inPiece && !findPiece(x)) {
        return false;
    }
    return y < m_pieceHighestLeft;
}

bool MXPitCursor::findPiece(float x) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::isnan(x)) {
        return false;
    }
    if (m_ends.empty() || x < m_ends.front() || x > m_ends.back()) {
        // Left or right of every line: the stretch out there has nothing over it.
        const bool left = m_ends.empty() || x < m_ends.front();
        m_low = left ? -kInfinity : m_ends.back();
        m_high = left ? (m_ends.empty() ? kInfinity : m_ends.front()) : kInfinity;
        m_open = true;
        m_pieceHighestLeft = -kInfinity;
        return true;
    }
    while (m_end + 1 < m_ends.size() && m_ends[m_end + 1] <= x) {
        ++m_end;
    }
    while (m_ends[m_end] > x) {
        --m_end; // stops at the first end at the latest: x is not left of it
    }
    m_open = x != m_ends[m_end];
    m_low = m_ends[m_end];
    m_high = m_open ? m_ends[m_end + 1] : m_low;
    m_pieceHighestLeft = m_highestLeft[m_open ? 2 * m_end + 1 : 2 * m_end];
    return true;
}
