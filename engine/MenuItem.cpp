/*
 * Keeps the state of a menu's buttons, changes their look to match it and calls their handlers.
 * The enabled and selected flags live in MenuItem; the subclasses override the methods that change
 * them, call the base version and then swap images, scale or recolour a label, or pass the change
 * on to sub-items. Creation runs through make, which calls an init function that reaches
 * MenuItem::initWithTarget before any children are added. Handlers given as functions are set with
 * setCallback once the item exists, and activate is the one place that calls a handler.
 */
#include "engine/MenuItem.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
// Runs init at once on an item fresh from new. A false result releases that first reference and
// gives nullptr, so callers of the create functions must check for it. On success the reference is
// handed to autoreleased, and whoever wants to keep the item must retain it, as addChild does.
template <typename T, typename Init> T* make(T* item, Init init) {
    if (!init(item)) {
        item->release();
        return nullptr;
    }
    return autoreleased(item);
}

// Size of the label item while selected, relative to its normal size.
constexpr float kLabelZoom = 1.2f;
} // namespace

// --- MenuItem ----------------------------------------------------------------------------------

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    return make(new MenuItem, [&](MenuItem* i) { return i->initWithTarget(target, selector); });
}

MenuItem* MenuItem::create(std::function<void(Ref*)> callback) {
    // The lambda can hold callback by reference and move from it because make runs it before
    // returning.
    return make(new MenuItem,
                [&](MenuItem* i) { return i->initWithCallback(std::move(callback)); });
}

MenuItem::~MenuItem() = default;

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    if (!Node::init()) {
        return false;
    }
    // With the anchor in the centre, the item's position is its middle and scaling grows it evenly
    // on all sides.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_target = target;
    m_selector = selector;
    m_enabled = true;
    m_selected = false;
    return true;
}

bool MenuItem::initWithCallback(std::function<void(Ref*)> callback) {
    if (!initWithTarget(nullptr, nullptr)) {
        return false;
    }
    m_callback = std::move(callback);
    return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    m_target = target;
    m_selector = selector;
    // activate tries the function first, so one left in place would hide the new target.
    // setCallback clears the target pair in turn, which leaves one handler at a time.
    m_callback = nullptr;
}

void MenuItem::setCallback(std::function<void(Ref*)> callback) {
    m_target = nullptr;
    m_selector = nullptr;
    m_callback = std::move(callback);
}

void MenuItem::activate() {
    if (!m_enabled) {
        return;
    }
    // The handler may close the screen that holds us.
    const RefPtr<MenuItem> keep(this);
    if (m_callback) {
        // The handler may call setTarget or setCallback on this item; running a copy keeps the
        // function alive until it returns.
        const auto callback = m_callback;
        callback(this);
    } else if (m_target != nullptr && m_selector != nullptr) {
        (m_target->*m_selector)(this);
    }
}

void MenuItem::selected() {
    m_selected = true;
}

void MenuItem::unselected() {
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
}

// Goes through the node's transform, so scale counts: a 100 by 40 item enlarged by 1.2 covers 120
// by 48, which is 10 more on the left and right and 4 more above and below.
Rect MenuItem::rect() const {
    return boundingBox();
}

// --- MenuItemSprite ----------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target,
                                       SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    return make(new MenuItemSprite, [&](MenuItemSprite* i) {
        return i->initWithNormalSprite(normal, selected, disabled, target, selector);
    });
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       std::function<void(Ref*)> callback) {
    MenuItemSprite* item = create(normal, selected, disabled, nullptr, nullptr);
    if (item != nullptr) {
        item->setCallback(std::move(callback));
    }
    return item;
}

MenuItemSprite::~MenuItemSprite() = default;

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    // The normal node gives the size and stands in for the other two, so creation fails without
    // it. The other two may be null.
    if (normal == nullptr || !initWithTarget(target, selector)) {
        return false;
    }
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts a node into one of the three image members, passed by reference so that the member itself
// changes. A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Removing the same node first could drop its last reference before it is added again.
    if (image == slot) {
        return;
    }
    if (slot != nullptr) {
        removeChild(slot, true);
    }
    slot = image;
    if (image != nullptr) {
        if (image->getParent() != nullptr) {
            // addChild refuses a node that has a parent. Leaving out the cleanup keeps the image's
            // actions and scheduled calls through the move.
            image->removeFromParentAndCleanup(false);
        }
        addChild(image);
        // Puts the image's lower left corner on the item's origin, so the normal image exactly
        // fills the content rectangle.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normalImage, image);
    // Only the normal image sets the size, so the touch area stays the same when another picture
    // is shown. Clearing it keeps the last size.
    if (image != nullptr) {
        setContentSize(image->getContentSize());
    }
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabledImage, image);
    updateImagesVisibility();
}

// Disabled wins over selected: an item that is both shows its disabled image, or the normal one if
// there is none, but not the selected one. Must run after each change of a flag or an image.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = m_normalImage;
    if (!m_enabled && m_disabledImage != nullptr) {
        shown = m_disabledImage;
    } else if (m_enabled && m_selected && m_selectedImage != nullptr) {
        shown = m_selectedImage;
    }
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image != nullptr) {
            image->setVisible(image == shown);
        }
    }
}

void MenuItemSprite::selected() {
    // The flag has to change first, because updateImagesVisibility reads it; unselected and
    // setEnabled keep the same order.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setOpacity(std::uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    // Hidden images get the value too, so a later change of state shows them with the right
    // opacity.
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image != nullptr) {
            image->setOpacity(opacity);
        }
    }
}

void MenuItemSprite::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image != nullptr) {
            image->setColor(color);
        }
    }
}

// --- MenuItemImage -----------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage) {
    return create(normalImage, selectedImage, "", nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage, Ref* target,
                                     SEL_MenuHandler selector) {
    return create(normalImage, selectedImage, "", target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const std::string& disabledImage, Ref* target,
                                     SEL_MenuHandler selector) {
    return make(new MenuItemImage, [&](MenuItemImage* i) {
        return i->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const std::string& disabledImage,
                                     std::function<void(Ref*)> callback) {
    MenuItemImage* item = create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
    if (item != nullptr) {
        item->setCallback(std::move(callback));
    }
    return item;
}

MenuItemImage::~MenuItemImage() = default;

bool MenuItemImage::initWithNormalImage(const std::string& normalImage,
                                        const std::string& selectedImage,
                                        const std::string& disabledImage, Ref* target,
                                        SEL_MenuHandler selector) {
    // An empty path becomes a null node. For the normal image this makes initWithNormalSprite
    // fail; for the others the normal image stands in.
    Node* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    Node* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Node* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

// --- MenuItemLabel -----------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Label* label, Ref* target, SEL_MenuHandler selector) {
    return make(new MenuItemLabel,
                [&](MenuItemLabel* i) { return i->initWithLabel(label, target, selector); });
}

MenuItemLabel* MenuItemLabel::create(Label* label, std::function<void(Ref*)> callback) {
    MenuItemLabel* item = create(label, nullptr, nullptr);
    if (item != nullptr) {
        item->setCallback(std::move(callback));
    }
    return item;
}

MenuItemLabel::~MenuItemLabel() = default;

bool MenuItemLabel::initWithLabel(Label* label, Ref* target, SEL_MenuHandler selector) {
    // The label must come without a parent, since addChild would refuse it and the item would
    // point at a label it does not own.
    if (label == nullptr || label->getParent() != nullptr || !initWithTarget(target, selector)) {
        return false;
    }
    m_label = label;
    m_colorBackup = label->getColor();
    m_originalScale = 1;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
    return true;
}

void MenuItemLabel::setString(const std::string& text) {
    m_label->setString(text);
    // The item's size does not follow the label by itself; without this the touch area would still
    // fit the old text.
    setContentSize(m_label->getContentSize());
}

void MenuItemLabel::selected() {
    if (!m_enabled) {
        return;
    }
    // Only the first call takes the scale, so repeated calls do not pile up: an item at 0.5 goes
    // to 0.6 and stays there, where a second reading would give 0.72.
    if (!m_selected) {
        m_originalScale = getScale();
    }
    MenuItem::selected();
    setScale(m_originalScale * kLabelZoom);
}

void MenuItemLabel::unselected() {
    if (!m_enabled) {
        return;
    }
    // Without a selection before it, m_originalScale may be out of date and would undo a scale set
    // since.
    if (m_selected) {
        setScale(m_originalScale);
    }
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Acts on a real change only: disabling twice would otherwise save the disabled colour as the
    // one to restore. The base call comes last because this test needs the old flag.
    if (enabled != m_enabled) {
        if (!enabled) {
            m_colorBackup = m_label->getColor();
            m_label->setColor(m_disabledColor);
        } else {
            m_label->setColor(m_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// --- MenuItemToggle ----------------------------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithTarget(Ref* target, SEL_MenuHandler selector,
                                                 const std::vector<MenuItem*>& items) {
    return make(new MenuItemToggle,
                [&](MenuItemToggle* i) { return i->initWithTarget(target, selector, items); });
}

MenuItemToggle* MenuItemToggle::createWithCallback(std::function<void(Ref*)> callback,
                                                   const std::vector<MenuItem*>& items) {
    MenuItemToggle* toggle = createWithTarget(nullptr, nullptr, items);
    if (toggle != nullptr) {
        toggle->setCallback(std::move(callback));
    }
    return toggle;
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    return createWithTarget(nullptr, nullptr, {item});
}

MenuItemToggle::~MenuItemToggle() {
    // Gives back the references from addSubItem. The shown sub-item has one more as a child, which
    // Node's destructor releases.
    for (MenuItem* item : m_subItems) {
        item->release();
    }
}

bool MenuItemToggle::initWithTarget(Ref* target, SEL_MenuHandler selector,
                                    const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithTarget(target, selector)) {
        return false;
    }
    for (MenuItem* item : items) {
        addSubItem(item);
    }
    return true;
}

// The toggle holds its own reference, so sub-items survive while they are not children. They must
// come without a parent, or addChild refuses them when they are shown.
void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item == nullptr) {
        return;
    }
    item->retain();
    m_subItems.push_back(item);
    if (m_shown == nullptr) {
        setSelectedIndex(0);
    }
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    // The m_shown test lets the very first sub-item through, when the index asked for and
    // m_selectedIndex are both 0 but nothing is shown yet.
    if (index >= m_subItems.size() || (index == m_selectedIndex && m_shown != nullptr)) {
        return;
    }
    m_selectedIndex = index;
    if (m_shown != nullptr) {
        // No cleanup, as the sub-item may be shown again and keeps its actions and scheduled
        // calls.
        removeChild(m_shown, false);
    }
    m_shown = m_subItems[index];
    addChild(m_shown);
    const Size size = m_shown->getContentSize();
    setContentSize(size);
    // Sub-items have their anchor in the centre, so half the size makes them fill the item: 80 by
    // 30 goes to (40, 15).
    m_shown->setPosition(Vec2(size.width / 2, size.height / 2));
}

MenuItem* MenuItemToggle::selectedItem() const {
    return m_selectedIndex < m_subItems.size() ? m_subItems[m_selectedIndex] : nullptr;
}

void MenuItemToggle::activate() {
    if (!m_enabled) {
        return;
    }
    if (!m_subItems.empty()) {
        // Moves on before the handler runs, so that it reads the new index. With three sub-items,
        // index 2 gives (2 + 1) % 3 = 0.
        setSelectedIndex(unsigned((m_selectedIndex + 1) % m_subItems.size()));
    }
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = selectedItem()) {
        item->selected();
    }
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) {
        item->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    MenuItem::setEnabled(enabled);
    // Hidden sub-items change too, so they match the toggle when their turn comes.
    for (MenuItem* item : m_subItems) {
        item->setEnabled(enabled);
    }
}

void MenuItemToggle::setOpacity(std::uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (MenuItem* item : m_subItems) {
        item->setOpacity(opacity);
    }
}

void MenuItemToggle::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (MenuItem* item : m_subItems) {
        item->setColor(color);
    }
}

} // namespace engine
