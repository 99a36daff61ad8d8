#pragma once

#include "engine/TableView.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

/// One friend row of the lives requests list: bar, text, the life and its count "x1", the
/// check mark (hidden until the row is chosen) and a face.
class MXLifeCell : public engine::TableViewCell {
public:
    /// nullptr on failure.
    static MXLifeCell* create();
    bool init() override;

    /// Lays the children out again on the new size.
    void setContentSize(engine::Size size) override;
    /// Shows another bar picture.
    void setBar(const std::string& picture);
    /// The row's text, in the largest size up to 14 at which it fits the text box (a long nick
    /// name gets a smaller font rather than being cut off).
    void setText(const std::string& text);

    engine::Sprite* getBar() const { return m_bar; }
    engine::Label* getTextLabel() const { return m_textLabel; }
    engine::Sprite* getCheckMark() const { return m_checkMark; }

protected:
    MXLifeCell() = default;
    ~MXLifeCell() override;

    engine::Sprite* m_bar = nullptr;
    std::string m_barPicture;
    engine::Sprite* m_lifeIcon = nullptr;
    engine::Label* m_countLabel = nullptr;
    engine::Sprite* m_checkMark = nullptr;
    engine::Label* m_textLabel = nullptr;
    engine::Sprite* m_avatar = nullptr;
};
