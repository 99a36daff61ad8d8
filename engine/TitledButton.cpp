/*
 * Keeps one look per state in m_looks and rebuilds the visible button from it. Setters and state
 * changes store their value first and then call refresh, which works out the current state, fills
 * gaps from the normal look and lays out the label and backgrounds. Because refresh recomputes
 * everything, the setters can be called in any order once the label exists.
 */
#include "engine/TitledButton.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"

#include <algorithm>

namespace engine {

namespace {
// The enum values serve as indices into m_looks, so a new state also needs a larger array.
std::size_t slot(ButtonState state) {
    return static_cast<std::size_t>(state);
}
// Backgrounds under the title.
constexpr int kBackgroundZ = -1;
} // namespace

TitledButton* TitledButton::create(const std::string& title, const std::string& fontName,
                                   float fontSize, Node* background,
                                   std::function<void(Ref*)> callback) {
    auto* button = new TitledButton;
    if (!button->initWithTitle(title, fontName, fontSize, background, std::move(callback))) {
        button->release();
        return nullptr;
    }
    return autoreleased(button);
}

TitledButton::~TitledButton() = default;

bool TitledButton::initWithTitle(const std::string& title, const std::string& fontName,
                                 float fontSize, Node* background,
                                 std::function<void(Ref*)> callback) {
    if (!initWithCallback(std::move(callback))) {
        return false;
    }
    m_label = Label::create(title, fontName, fontSize);
    if (m_label == nullptr) {
        return false;
    }
    addChild(m_label, 0);
    m_looks[slot(ButtonState::Normal)].title = title;
    m_looks[slot(ButtonState::Normal)].hasTitle = true;
    // No colour is assigned here, so the normal title keeps the white default of StateLook.
    m_looks[slot(ButtonState::Normal)].hasColor = true;
    // A null background equals the empty slot and returns early without a refresh, so the call
    // below is what lays out a title-only button.
    setBackgroundForState(background, ButtonState::Normal);
    refresh();
    return true;
}

void TitledButton::setTitleForState(const std::string& title, ButtonState state) {
    m_looks[slot(state)].title = title;
    m_looks[slot(state)].hasTitle = true;
    refresh();
}

const std::string& TitledButton::getTitleForState(ButtonState state) const {
    const StateLook& look = m_looks[slot(state)];
    return look.hasTitle ? look.title : m_looks[slot(ButtonState::Normal)].title;
}

void TitledButton::setTitleColorForState(Color3B color, ButtonState state) {
    m_looks[slot(state)].color = color;
    m_looks[slot(state)].hasColor = true;
    refresh();
}

Color3B TitledButton::getTitleColorForState(ButtonState state) const {
    const StateLook& look = m_looks[slot(state)];
    return look.hasColor ? look.color : m_looks[slot(ButtonState::Normal)].color;
}

void TitledButton::setBackgroundForState(Node* background, ButtonState state) {
    Node*& current = m_looks[slot(state)].background;
    // Setting the same node again must not remove it and add it back.
    if (current == background) {
        return;
    }
    if (current != nullptr) {
        removeChild(current, true);
    }
    current = background;
    if (background != nullptr) {
        addChild(background, kBackgroundZ);
    }
    refresh();
}

Node* TitledButton::getBackgroundForState(ButtonState state) const {
    // Unlike the title and colour getters, this does not fall back to the normal look; nullptr
    // means the state has no background of its own.
    return m_looks[slot(state)].background;
}

void TitledButton::setPreferredSize(Size size) {
    m_preferredSize = size;
    refresh();
}

ButtonState TitledButton::getState() const {
    // Disabled wins over pressed, so a button disabled while held down shows its disabled look.
    if (!m_enabled) {
        return ButtonState::Disabled;
    }
    return m_selected ? ButtonState::Highlighted : ButtonState::Normal;
}

void TitledButton::selected() {
    MenuItem::selected();
    // The base call comes first because refresh derives the look from the flags of the menu item.
    refresh();
}

void TitledButton::unselected() {
    MenuItem::unselected();
    refresh();
}

void TitledButton::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    refresh();
}

void TitledButton::refresh() {
    if (m_label == nullptr) {
        return; // still initialising
    }
    const ButtonState state = getState();
    m_label->setString(getTitleForState(state));
    m_label->setColor(getTitleColorForState(state));

    Node* shown = m_looks[slot(state)].background;
    if (shown == nullptr) {
        shown = m_looks[slot(ButtonState::Normal)].background;
    }
    Size size = m_preferredSize;
    // One unusable dimension is enough for the automatic size: 100 by 0 counts as unset, and so do
    // negative or NaN values.
    if (!(size.width > 0) || !(size.height > 0)) {
        const Size title = m_label->getContentSize();
        // A 60 by 20 title gives 76 by 36; a normal background of 100 by 30 then widens that to
        // 100 by 36.
        size = Size(title.width + 2 * kTitleMargin, title.height + 2 * kTitleMargin);
        if (Node* normal = m_looks[slot(ButtonState::Normal)].background) {
            // A nine-slice is measured by its original size because the loop below stretches it to
            // the button, and a stretched size would feed an earlier layout into this one.
            const Size picture = dynamic_cast<Scale9Sprite*>(normal) != nullptr
                                     ? static_cast<Scale9Sprite*>(normal)->getOriginalSize()
                                     : normal->getContentSize();
            size = Size(std::max(size.width, picture.width), std::max(size.height, picture.height));
        }
    }
    setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    for (const StateLook& look : m_looks) {
        if (look.background == nullptr) {
            continue;
        }
        // Backgrounds of the other states stay children and are only hidden, so changing state
        // needs no adding or removing.
        look.background->setVisible(look.background == shown);
        if (auto* stretchable = dynamic_cast<Scale9Sprite*>(look.background)) {
            stretchable->setPreferredSize(size);
        }
        look.background->setAnchorPoint(Vec2(0.5f, 0.5f));
        look.background->setPosition(centre);
    }
    m_label->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_label->setPosition(centre);
}

} // namespace engine
