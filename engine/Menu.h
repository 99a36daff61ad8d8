#pragma once

#include "engine/Layer.h"

#include <vector>

namespace engine {

class MenuItem;

/// Touch priority of menus: asked before the handlers of priority 0 and, among handlers of its
/// own priority, in the usual newest-first order.
constexpr int kMenuHandlerPriority = -128;

/// A layer of menu items that takes touches one by one at priority −128 and swallows those it
/// claims. A finger that goes down on an enabled, visible item selects it; moving off unselects
/// it and moving onto another item selects that one; lifting the finger on the selected item
/// activates it. While the menu is disabled, invisible (itself or an ancestor) or off the stage
/// it claims nothing. The menu sits in the middle of the window by default; its items are
/// placed relative to its origin. Items are its children; other nodes may be added too (they
/// are drawn, never touched).
class Menu : public Layer {
public:
    /// An empty menu.
    static Menu* create();
    /// A menu with items (nullptr entries are skipped).
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    /// A disabled menu claims no touches (its items keep their own enabled state).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// Opacity and colour go to every child.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(Color3B color) override;

    /// Arranges the items in a column or row around the menu's origin, `padding` points apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    /// The item being pressed, or nullptr.
    MenuItem* getSelectedItem() const { return m_selectedItem; }
    /// True while a finger that went down on an item is down.
    bool isTracking() const { return m_tracking; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    Menu() = default;
    ~Menu() override;

    /// The enabled, visible item under a touch, or nullptr.
    MenuItem* itemForTouch(Touch* touch) const;
    /// Selects another item (or none), unselecting the one before.
    void track(MenuItem* item);

    static constexpr float kDefaultPadding = 5; // points
    bool m_enabled = true;
    bool m_tracking = false;
    MenuItem* m_selectedItem = nullptr; // one of the children
};

} // namespace engine
