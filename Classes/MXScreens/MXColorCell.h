#pragma once

#include "engine/TableView.h"

#include <string>

namespace engine {
class Sprite;
}

/// A table cell with an optional centred picture and an optional background stretched to the
/// cell's size, behind everything else.
class MXColorCell : public engine::TableViewCell {
public:
    /// `image` empty: no centred picture. nullptr on failure.
    static MXColorCell* create(const std::string& image, const std::string& reuseIdentifier);
    virtual bool initWithImage(const std::string& image, const std::string& reuseIdentifier);

    /// Puts a background picture behind the cell (empty: removes it; another one replaces it).
    void setBackground(const std::string& image);
    /// Lays the picture and background out on the new size.
    void setContentSize(engine::Size size) override;

    engine::Sprite* getSprite() const { return m_sprite; }
    engine::Sprite* getBackground() const { return m_background; }

protected:
    MXColorCell() = default;
    ~MXColorCell() override;

    engine::Sprite* m_sprite = nullptr;
    engine::Sprite* m_background = nullptr;
    std::string m_backgroundImage;
};
