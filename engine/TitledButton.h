#pragma once

#include "engine/MenuItem.h"

#include <array>
#include <functional>
#include <string>

namespace engine {

class Label;

/// States of a titled button.
enum class ButtonState : std::uint8_t { Normal, Highlighted, Disabled };

/// A menu button with a text title and, for each state (normal, highlighted while pressed,
/// disabled), its own title text, title colour and background node. A state without its own
/// title, colour or background shows the normal one. The title is a system-font label centred on
/// the button. The button's size is the preferred size when one is set, otherwise the larger of
/// the normal background and the title with kTitleMargin on each side; nine-slice backgrounds
/// (Scale9Sprite) are stretched to it, other backgrounds are centred.
class TitledButton : public MenuItem {
public:
    /// A button with a normal title and background (nullptr: title only).
    static TitledButton* create(const std::string& title, const std::string& fontName,
                                float fontSize, Node* background = nullptr,
                                std::function<void(Ref*)> callback = {});
    bool initWithTitle(const std::string& title, const std::string& fontName, float fontSize,
                       Node* background, std::function<void(Ref*)> callback);

    void setTitleForState(const std::string& title, ButtonState state);
    /// The state's own title, else the normal one.
    const std::string& getTitleForState(ButtonState state) const;
    void setTitleColorForState(Color3B color, ButtonState state);
    Color3B getTitleColorForState(ButtonState state) const;
    /// The background of a state (the node becomes a child of the button; nullptr removes it).
    void setBackgroundForState(Node* background, ButtonState state);
    Node* getBackgroundForState(ButtonState state) const;

    /// Size of the button in points; a zero size goes back to the automatic size.
    void setPreferredSize(Size size);
    /// The state shown now.
    ButtonState getState() const;
    Label* getTitleLabel() const { return m_label; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    /// Space between the title and the button's edges in the automatic size, points.
    static constexpr float kTitleMargin = 8;

protected:
    TitledButton() = default;
    ~TitledButton() override;

    /// Shows the title, colour and background of the current state and lays them out.
    void refresh();

    struct StateLook {
        std::string title;
        bool hasTitle = false;
        Color3B color = Color3B::white();
        bool hasColor = false;
        Node* background = nullptr; // child
    };
    std::array<StateLook, 3> m_looks;
    Label* m_label = nullptr; // child
    Size m_preferredSize;
};

} // namespace engine
