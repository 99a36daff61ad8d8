#pragma once

#include "CNLineTag.h"

#include <cstddef>
#include <vector>

/// Answers, frame after frame, whether a point lies below one of a level's pit lines: strictly
/// between the line's two ends in x and strictly below its left end. The lines are laid out once
/// along x: their ends cut the level into pieces (each end on its own, and the open stretches
/// between ends), and each piece keeps the highest left end of the lines over it. A cursor
/// follows the bike from piece to piece, so a frame costs a comparison or two where a walk over
/// every line cost one test per line. The answer is the walk's for any lines and any point,
/// reversed, overlapping, vertical and not-a-number ones included.
class MXPitCursor {
public:
    /// Lays out `lines` (start and end in any order; only their ends are used).
    void reset(const std::vector<CNLineTag>& lines);
    /// Whether some line has its left end p and right end q with p.x < x < q.x and y < p.y.
    bool isBelowAPit(float x, float y);

private:
    /// Moves the cursor to the piece of `x` and keeps it; false when `x` is not a number.
    bool findPiece(float x);

    std::vector<float> m_ends; // every usable line's end x, sorted, each once
    // Per piece: 2i is the end m_ends[i] on its own, 2i + 1 the open stretch after it.
    std::vector<float> m_highestLeft;
    std::size_t m_end = 0; // the cursor: the end at or left of the last point
    // The piece of the last point, kept here so that a frame in the same piece reads nothing
    // else: an open stretch (m_low, m_high), or the end m_low == m_high on its own. Before the
    // first point it is the empty stretch (0, 0).
    float m_low = 0;
    float m_high = 0;
    bool m_open = true;
    float m_pieceHighestLeft = 0;
};
