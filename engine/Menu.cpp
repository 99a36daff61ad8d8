/*
 * Lets one finger at a time press the items of a menu. A touch that begins on an item starts
 * tracking; moves shift the selection to whatever item lies under the finger, and lifting it on
 * the selected item activates that item. m_tracking and m_selectedItem hold this state, and
 * track() is where the selection changes during a press, so selected() and unselected() stay
 * paired. Ending, cancelling or leaving the stage resets both.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/MenuItem.h"

namespace engine {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu;
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    return autoreleased(menu);
}

Menu::~Menu() = default;

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kMenuHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    m_enabled = true;
    const Size winSize = Director::getInstance()->getWinSize();
    // The local origin goes to the middle of the window, so item positions count from there: an
    // item at (0, 0) sits in the centre.
    setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    int z = 0;
    for (MenuItem* item : items) {
        if (item != nullptr) {
            // Null entries are skipped without using up a z value: {a, null, b} gives a 0 and b 1.
            addChild(item, z++);
        }
    }
    m_selectedItem = nullptr;
    m_tracking = false;
    return true;
}

void Menu::setEnabled(bool enabled) {
    m_enabled = enabled;
}

void Menu::setOpacity(std::uint8_t opacity) {
    Layer::setOpacity(opacity);
    for (Node* child : getChildren()) {
        child->setOpacity(opacity);
    }
}

void Menu::setColor(Color3B color) {
    Layer::setColor(color);
    for (Node* child : getChildren()) {
        child->setColor(color);
    }
}

// Passes true for swallowing whatever setSwallowsTouches stored, so a touch the menu claims is
// kept from later handlers.
void Menu::registerWithTouchDispatcher() {
    TouchDispatcher::getInstance()->addTargetedDelegate(this, getTouchPriority(), true);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 location = touch->getLocation();
    // Clipping is more than drawing: a part of the menu a scroll or table view clips away
    // cannot be touched either.
    if (!isWorldPointInsideAncestorClipping(location)) {
        return nullptr;
    }
    // Goes backwards through the children, so that of two overlapping items the later one gets the
    // touch. Hidden and disabled items are passed over and let one beneath them be hit.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // In the item's own coordinates, so scaled and rotated items hit where they are drawn.
        const Vec2 local = item->convertToNodeSpace(location);
        const Size size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::track(MenuItem* item) {
    // Moves within the same item end here, so it is not told repeatedly that it is selected.
    if (item == m_selectedItem) {
        return;
    }
    if (m_selectedItem != nullptr) {
        m_selectedItem->unselected();
    }
    m_selectedItem = item;
    if (m_selectedItem != nullptr) {
        m_selectedItem->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one finger is tracked a second one is refused, which keeps the selection tied to a
    // single touch.
    if (m_tracking || !m_enabled || !m_visible || !m_running) {
        return false;
    }
    // The menu's own visible flag says nothing about its parents, so a menu inside a hidden node
    // must be ruled out by walking up.
    for (const Node* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    MenuItem* item = itemForTouch(touch);
    if (item == nullptr) {
        return false;
    }
    m_tracking = true;
    track(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!m_tracking) {
        return;
    }
    // Off every item this selects null but tracking goes on, so the finger can slide back and
    // select again.
    track(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!m_tracking) {
        return;
    }
    // What counts is where the finger is lifted: on the selected item, still enabled.
    const RefPtr<Menu> keep(this);
    // A lift over item B while A is still selected gives null, and nothing is activated.
    RefPtr<MenuItem> item(itemForTouch(touch) == m_selectedItem ? m_selectedItem : nullptr);
    track(nullptr);
    m_tracking = false;
    // Activation comes last, with the press already reset, because the item's action may remove
    // this menu or open another screen. The two references keep menu and item alive until it
    // returns. A menu disabled during the press activates nothing.
    if (item && m_enabled) {
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (!m_tracking) {
        return;
    }
    track(nullptr);
    m_tracking = false;
}

void Menu::onExit() {
    // A menu taken off the stage mid-press lets go of the press.
    if (m_tracking) {
        track(nullptr);
        m_tracking = false;
    }
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per child, though there is one gap
    // fewer than children. Two items 40 high with padding 10 give 90; they are placed at y = 25
    // and y = -25.
    float height = -padding;
    for (Node* child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Works from the left edge rightwards: two items 100 wide with padding 20 make 220, so x
    // starts at -110 and they land at -60 and 60.
    float x = -width / 2;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

} // namespace engine
