#pragma once

#include "engine/Callbacks.h"
#include "engine/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Label;

/// A button of a menu. The menu selects it when a finger goes down on it, unselects it when the
/// finger leaves it and activates it when the finger is lifted on it. Activation calls the
/// item's handler: a target's member taking the item, or a function. Disabled items are skipped
/// by the menu and do nothing when activated. Anchor point (0.5, 0.5); the touch area is the
/// content rectangle.
class MenuItem : public Node {
public:
    /// An item without a picture that calls `(target->*selector)(item)`.
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    /// An item that calls a function with the item.
    static MenuItem* create(std::function<void(Ref*)> callback);

    bool initWithTarget(Ref* target, SEL_MenuHandler selector);
    bool initWithCallback(std::function<void(Ref*)> callback);

    /// Calls the handler when enabled.
    virtual void activate();
    /// The finger is on the item.
    virtual void selected();
    /// The finger left the item (or was lifted).
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// The touch area in the parent's (the menu's) coordinates.
    Rect rect() const;

    /// Replaces the handler.
    void setTarget(Ref* target, SEL_MenuHandler selector);
    void setCallback(std::function<void(Ref*)> callback);

protected:
    MenuItem() = default;
    ~MenuItem() override;

    bool m_selected = false;
    bool m_enabled = true;
    Ref* m_target = nullptr; // not retained: the target owns the menu
    SEL_MenuHandler m_selector = nullptr;
    std::function<void(Ref*)> m_callback;
};

/// An item drawn by nodes (usually sprites): the normal one, the one shown while selected and the
/// one shown while disabled (either may be missing: the normal one stands in). The content size
/// is the normal node's. Opacity and colour go to all three.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target,
                                  SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                  SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  std::function<void(Ref*)> callback);

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                              SEL_MenuHandler selector);

    /// Replace one of the pictures (the node becomes a child of the item).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(Color3B color) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override;

    /// Shows the picture that fits the state.
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image);

    Node* m_normalImage = nullptr;   // child
    Node* m_selectedImage = nullptr; // child
    Node* m_disabledImage = nullptr; // child
};

/// A sprite item made from image files (loaded through the texture cache); `create` returns
/// nullptr when the normal image cannot be loaded. An empty path means no such picture.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Ref* target, SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage,
                                 std::function<void(Ref*)> callback);

    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, Ref* target,
                             SEL_MenuHandler selector);

protected:
    MenuItemImage() = default;
    ~MenuItemImage() override;
};

/// An item showing a label; it grows a little while selected. Disabled, it shows its disabled
/// colour.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, Ref* target = nullptr,
                                 SEL_MenuHandler selector = nullptr);
    static MenuItemLabel* create(Label* label, std::function<void(Ref*)> callback);

    bool initWithLabel(Label* label, Ref* target, SEL_MenuHandler selector);

    Label* getLabel() const { return m_label; }
    /// Changes the text; the item takes the label's new size.
    void setString(const std::string& text);
    void setDisabledColor(Color3B color) { m_disabledColor = color; }
    Color3B getDisabledColor() const { return m_disabledColor; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    ~MenuItemLabel() override;

    Label* m_label = nullptr; // child
    Color3B m_colorBackup = Color3B::white();
    Color3B m_disabledColor{126, 126, 126};
    float m_originalScale = 1;
};

/// An item that switches between sub-items (for example on and off pictures). Activating it
/// moves to the next sub-item (after the last comes the first) and then calls the handler, which
/// reads `getSelectedIndex`. Only the selected sub-item is shown; the item takes its size.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithTarget(Ref* target, SEL_MenuHandler selector,
                                            const std::vector<MenuItem*>& items);
    static MenuItemToggle* createWithCallback(std::function<void(Ref*)> callback,
                                              const std::vector<MenuItem*>& items);
    /// One sub-item to begin with; add more with `addSubItem`.
    static MenuItemToggle* create(MenuItem* item);

    bool initWithTarget(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return m_subItems; }
    /// Shows the sub-item at the index; indexes past the end are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return m_selectedIndex; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(Color3B color) override;

protected:
    MenuItemToggle() = default;
    ~MenuItemToggle() override;

    std::vector<MenuItem*> m_subItems; // retained
    unsigned m_selectedIndex = 0;
    MenuItem* m_shown = nullptr; // child: the selected sub-item
};

} // namespace engine
