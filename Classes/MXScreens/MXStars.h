#pragma once

#include "engine/Node.h"

/// A row of stars for a level button: `stars` filled pictures ("lobby/star1.png") followed by
/// empty ones ("lobby/star2.png") up to `total`. Its content size is the row's.
class MXStars : public engine::Node {
public:
    /// nullptr on failure.
    static MXStars* create(int stars, int total);
    virtual bool initWithStars(int stars, int total);

    /// Shows another number of filled stars.
    void setStars(int stars);
    int getStars() const { return m_stars; }
    int getTotalStars() const { return m_total; }
    /// Adds the star sprites for the current numbers.
    void addStars();

protected:
    MXStars() = default;
    ~MXStars() override;

    int m_stars = 0;
    int m_total = 0;
    engine::Size m_starSize;
};
