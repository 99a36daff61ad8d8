/*
 * Draws short notices (toasts) and modal dialogs over the game and takes input away from it while
 * a dialog is open. Message boxes enter through m_incoming, the one queue guarded by the mutex;
 * takeIncoming() moves them to m_dialogs, whose front is the open dialog. The remaining state is
 * used without a lock, so the other methods belong on one thread. Node trees are built when first
 * needed and again when the window size changes; answer() and update() drop them when the front
 * dialog or toast goes. Building a dialog also sets the button rectangles that handleEvent()
 * tests.
 */
#include "HostOverlay.h"

#include "InputMapper.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

#include <algorithm>
#include <utility>

using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::LayerColor;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Sizes in design units (points), colours as a phone's dark system dialogs.
constexpr float kDialogWidth = 340;
constexpr float kScreenMargin = 20;
constexpr float kPadding = 16;
constexpr float kButtonHeight = 34;
constexpr float kButtonGap = 12;
constexpr float kTitleFontSize = 17;
constexpr float kMessageFontSize = 14;
constexpr float kButtonFontSize = 15;
constexpr float kToastFontSize = 13;
constexpr float kToastMaxWidth = 420;
constexpr float kToastTopGap = 12;
constexpr float kToastPadding = 10;
constexpr const char* kBoldFont = "Helvetica-Bold";
constexpr const char* kPlainFont = "Helvetica";
constexpr Color4B kDimColor{0, 0, 0, 120};
constexpr Color4B kPanelColor{38, 40, 46, 240};
constexpr Color4B kButtonColor{66, 70, 80, 255};
constexpr Color4B kPressedButtonColor{96, 120, 170, 255};
// The toast background's opacity when fully shown; draw() scales it down during the fades.
constexpr std::uint8_t kToastAlpha = 200;

// Exact comparison is enough, since one side is a stored copy of an earlier window size; any
// difference means a new layout.
bool sameSize(Size a, Size b) {
    return a.width == b.width && a.height == b.height;
}

Vec2 designPointOf(Vec2 pixel) {
    return engine::Touch::convertToDesign(pixel);
}

} // namespace

HostOverlay::HostOverlay() = default;
HostOverlay::~HostOverlay() = default;

void HostOverlay::showToast(const std::string& text) {
    if (!text.empty()) {
        m_toasts.push_back(text);
    }
}

// Touches only the locked queue, so it may be called from a thread other than the one that draws.
// The dialog opens once takeIncoming() has run and those before it are answered.
void HostOverlay::showMessageBox(const std::string& title, const std::string& message) {
    Dialog dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.buttons.push_back({"OK", nullptr, {}});
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    m_incoming.push_back(std::move(dialog));
}

void HostOverlay::showExitConfirm(std::function<void()> quit) {
    // Looks through the whole queue, not just the open dialog, so asking again while a
    // confirmation waits behind a message box adds nothing and drops the new `quit`.
    const bool asking = std::any_of(m_dialogs.begin(), m_dialogs.end(),
                                    [](const Dialog& dialog) { return dialog.isExitConfirm; });
    if (asking) {
        return;
    }
    Dialog dialog;
    dialog.title = "Quit Velorak?";
    dialog.message = "Your progress is kept for the next time.";
    dialog.buttons.push_back({"Quit", std::move(quit), {}});
    // The order matters to keys and controllers: the first button is the accepting answer and the
    // last one the way back, as handleEvent() uses them.
    dialog.buttons.push_back({"Cancel", nullptr, {}});
    dialog.isExitConfirm = true;
    takeIncoming(); // keep the order in which they were asked for
    m_dialogs.push_back(std::move(dialog));
}

void HostOverlay::takeIncoming() {
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    while (!m_incoming.empty()) {
        m_dialogs.push_back(std::move(m_incoming.front()));
        m_incoming.pop_front();
    }
}

// Also counts a box that is still in the incoming queue, so the overlay is modal from the moment a
// box is posted, before any event or frame has picked it up.
bool HostOverlay::isModal() const {
    if (!m_dialogs.empty()) {
        return true;
    }
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    return !m_incoming.empty();
}

std::size_t HostOverlay::dialogCount() const {
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    return m_dialogs.size() + m_incoming.size();
}

// Sees only dialogs already taken in: right after showMessageBox() this may still be empty while
// dialogCount() is 1.
std::string HostOverlay::openDialogTitle() const {
    return m_dialogs.empty() ? std::string() : m_dialogs.front().title;
}

std::string HostOverlay::shownToast() const {
    return m_toasts.empty() ? std::string() : m_toasts.front();
}

// The rectangles are in design units of the window and are filled in by buildDialog(); before the
// dialog is laid out they hold their initial values.
std::vector<Rect> HostOverlay::openDialogButtons() const {
    std::vector<Rect> rects;
    if (!m_dialogs.empty()) {
        for (const Button& button : m_dialogs.front().buttons) {
            rects.push_back(button.rect);
        }
    }
    return rects;
}

void HostOverlay::answer(std::size_t button) {
    if (m_dialogs.empty() || button >= m_dialogs.front().buttons.size()) {
        return;
    }
    // The action is moved out first because pop_front() destroys the dialog that owns it.
    std::function<void()> action = std::move(m_dialogs.front().buttons[button].action);
    m_dialogs.pop_front();
    // Without this reset the next dialog in the queue would be shown with the old one's nodes. The
    // pressed index goes too, so a press on this dialog cannot answer the next.
    m_dialogRoot = nullptr;
    m_buttonLayers.clear();
    m_pressedButton = -1;
    // After the dialog is gone: the action may open another one.
    if (action) {
        action();
    }
}

// Returns the button's index, or -1 for a point outside them all. The rectangles must be laid out,
// which handleEvent() sees to before it asks.
int HostOverlay::buttonAt(Vec2 designPoint) const {
    if (m_dialogs.empty()) {
        return -1;
    }
    const std::vector<Button>& buttons = m_dialogs.front().buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].rect.containsPoint(designPoint)) {
            return int(i);
        }
    }
    return -1;
}

// Highlights one button and resets the others; -1 matches no index and so clears the highlight.
void HostOverlay::setPressed(int button) {
    m_pressedButton = button;
    for (std::size_t i = 0; i < m_buttonLayers.size(); ++i) {
        const Color4B color = int(i) == button ? kPressedButtonColor : kButtonColor;
        m_buttonLayers[i]->setColor({color.r, color.g, color.b});
    }
}

// Returns true when the event is used up by the dialog and false when the caller may pass it on.
// Without an open dialog everything is passed on.
bool HostOverlay::handleEvent(const SDL_Event& event, const InputMapper& geometry) {
    takeIncoming();
    if (m_dialogs.empty()) {
        return false;
    }
    const Size win = engine::Director::getInstance()->getWinSize();
    if (!m_dialogRoot || !sameSize(win, m_dialogLayoutSize)) {
        // A dialog may get its first event before it was ever drawn, or after a resize, so the
        // layout is brought up to date before any hit test.
        buildDialog(win);
    }
    // Relies on a dialog having at least one button, which holds for both kinds made here. With a
    // single button, accepting and going back choose the same one.
    const std::size_t lastButton = m_dialogs.front().buttons.size() - 1;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL can also report a touch as a mouse event, marked SDL_TOUCH_MOUSEID. It is skipped
        // here because the finger events below already handle that touch. Event positions go from
        // window coordinates to pixels and then to design units.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            setPressed(buttonAt(
                designPointOf(geometry.toPixels(float(event.button.x), float(event.button.y)))));
        }
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            const int button = buttonAt(
                designPointOf(geometry.toPixels(float(event.button.x), float(event.button.y))));
            const int pressed = m_pressedButton;
            setPressed(-1);
            // A button is answered only if press and release hit the same one; sliding off before
            // letting go cancels the press.
            if (button >= 0 && button == pressed) {
                answer(std::size_t(button));
            }
        }
        // Releases are not used up, even when they answered a button, so a press the game received
        // before the dialog opened can still end there.
        return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        // The reverse case, a mouse click reported as a touch: the mouse events above handle it,
        // and the result returned matches theirs.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            return event.type == SDL_FINGERDOWN;
        }
        const Vec2 point = designPointOf(geometry.fingerToPixels(event.tfinger.x, event.tfinger.y));
        if (event.type == SDL_FINGERDOWN) {
            setPressed(buttonAt(point));
            return true;
        }
        const int button = buttonAt(point);
        const int pressed = m_pressedButton;
        setPressed(-1);
        if (button >= 0 && button == pressed) {
            answer(std::size_t(button));
        }
        return false;
    }
    case SDL_KEYDOWN:
        // Only the first key press answers. A held Return would otherwise go on to answer the
        // dialogs waiting behind this one.
        if (event.key.repeat == 0) {
            switch (event.key.keysym.scancode) {
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER:
            case SDL_SCANCODE_SPACE:
                answer(0);
                break;
            case SDL_SCANCODE_ESCAPE:
            case SDL_SCANCODE_BACKSPACE:
            case SDL_SCANCODE_AC_BACK:
                answer(lastButton);
                break;
            default:
                break;
            }
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
            answer(0);
        } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                   event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
            answer(lastButton);
        }
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // A trigger pulled under a dialog must not start the bike; its next move after the
        // dialog closes brings the game up to date.
        return true;
    default:
        return false;
    }
}

// Ages the front toast only, so those behind it wait and each gets its full time. A negative step
// counts as zero and cannot set the age back.
void HostOverlay::update(double seconds) {
    takeIncoming();
    if (m_toasts.empty()) {
        return;
    }
    m_toastAge += std::max(seconds, 0.0);
    if (m_toastAge >= kToastFadeInSeconds + kToastSeconds + kToastFadeOutSeconds) {
        m_toasts.pop_front();
        // The next toast starts from age zero with a tree of its own; keeping the old root would
        // show the old text again.
        m_toastAge = 0;
        m_toastRoot = nullptr;
    }
}

void HostOverlay::buildToast(Size win) {
    m_toastLayoutSize = win;
    // A 480 wide window allows the full 420, leaving 400 for text; a 400 wide one allows 360 and
    // 340.
    const float width = std::min(kToastMaxWidth, win.width - 2 * kScreenMargin);
    // As wide as the text, wrapped only when it would not fit.
    Label* label = Label::create(m_toasts.front(), kPlainFont, kToastFontSize);
    if (label->getContentSize().width > width - 2 * kToastPadding) {
        label = Label::create(m_toasts.front(), kPlainFont, kToastFontSize,
                              Size(width - 2 * kToastPadding, 0), engine::TextHAlignment::Center,
                              engine::TextVAlignment::Top);
    }
    const Size text = label->getContentSize();
    const Size box{text.width + 2 * kToastPadding, text.height + 2 * kToastPadding};
    LayerColor* background = LayerColor::create({0, 0, 0, kToastAlpha}, box.width, box.height);
    // Centred, and placed down from the window's top edge, as y grows upwards.
    background->setPosition((win.width - box.width) / 2, win.height - kToastTopGap - box.height);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(box.width / 2, box.height / 2);
    background->addChild(label);
    // draw() reaches the nodes by position, the background as the root's first child and the label
    // as the background's first, so this nesting must stay.
    Node* root = Node::create();
    root->addChild(background);
    m_toastRoot = root;
}

// Lays out the front dialog, which must exist. Title and message are measured first, since the
// panel's height depends on them.
void HostOverlay::buildDialog(Size win) {
    m_dialogLayoutSize = win;
    m_buttonLayers.clear();
    Dialog& dialog = m_dialogs.front();
    const float width = std::min(kDialogWidth, win.width - 2 * kScreenMargin);
    const float textWidth = width - 2 * kPadding;

    Node* root = Node::create();
    root->addChild(LayerColor::create(kDimColor, win.width, win.height));

    Label* title = Label::create(dialog.title, kBoldFont, kTitleFontSize, Size(textWidth, 0),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    Label* message = nullptr;
    if (!dialog.message.empty()) {
        message = Label::create(dialog.message, kPlainFont, kMessageFontSize, Size(textWidth, 0),
                                engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    }
    const float titleHeight = title->getContentSize().height;
    // The 8 is the gap between title and message, counted only when there is a message. A title 20
    // high and a message 40 high give 16 + 20 + 48 + 16 + 34 + 16 = 150.
    const float messageHeight = message != nullptr ? message->getContentSize().height + 8 : 0;
    // Very long messages are cut off at the window's height rather than pushing the buttons
    // off screen.
    const float height =
        std::min(kPadding + titleHeight + messageHeight + kPadding + kButtonHeight + kPadding,
                 win.height - 2 * kScreenMargin);
    const Vec2 origin{(win.width - width) / 2, (win.height - height) / 2};

    LayerColor* panel = LayerColor::create(kPanelColor, width, height);
    panel->setPosition(origin);
    root->addChild(panel);

    // Title and message hang by their top edges from this mark, which moves down from the panel's
    // top; the buttons stand on the bottom padding instead.
    float top = height - kPadding;
    title->setAnchorPoint({0.5f, 1.0f});
    title->setPosition(width / 2, top);
    panel->addChild(title);
    top -= titleHeight + 8;
    if (message != nullptr) {
        message->setAnchorPoint({0.5f, 1.0f});
        message->setPosition(width / 2, top);
        panel->addChild(message);
    }

    const std::size_t count = dialog.buttons.size();
    // The buttons share the text width evenly. On a 340 wide panel that is 308, so two get (308 -
    // 12) / 2 = 148 each, at x 16 and 176, and a single one gets all 308.
    const float buttonWidth = (textWidth - kButtonGap * float(count - 1)) / float(count);
    for (std::size_t i = 0; i < count; ++i) {
        Button& button = dialog.buttons[i];
        const float x = kPadding + float(i) * (buttonWidth + kButtonGap);
        LayerColor* layer = LayerColor::create(kButtonColor, buttonWidth, kButtonHeight);
        layer->setPosition(x, kPadding);
        Label* text = Label::create(button.text, kBoldFont, kButtonFontSize);
        text->setAnchorPoint({0.5f, 0.5f});
        text->setPosition(buttonWidth / 2, kButtonHeight / 2);
        layer->addChild(text);
        panel->addChild(layer);
        m_buttonLayers.push_back(layer);
        // The layer's position is relative to the panel, but touches are tested in window
        // coordinates, so the panel's origin is added.
        button.rect = Rect(origin.x + x, origin.y + kPadding, buttonWidth, kButtonHeight);
    }
    m_dialogRoot = root;
    // A rebuild in the middle of a press, after a resize, gets its highlight back.
    setPressed(m_pressedButton);
}

void HostOverlay::draw(engine::Renderer& renderer) {
    const Size win = engine::Director::getInstance()->getWinSize();
    if (!m_toasts.empty()) {
        if (!m_toastRoot || !sameSize(win, m_toastLayoutSize)) {
            buildToast(win);
        }
        const double fadeOutStart = kToastFadeInSeconds + kToastSeconds;
        // The share of full opacity: rising during the fade-in, 1 in between, falling during the
        // fade-out. The clamp keeps the conversions to 8 bits in range.
        double shown = 1;
        if (m_toastAge < kToastFadeInSeconds) {
            shown = m_toastAge / kToastFadeInSeconds;
        } else if (m_toastAge > fadeOutStart) {
            shown = 1 - (m_toastAge - fadeOutStart) / kToastFadeOutSeconds;
        }
        shown = std::clamp(shown, 0.0, 1.0);
        Node* background = m_toastRoot->getChildren().front();
        // Background and text are faded separately because their full values differ: halfway
        // through a fade they get 100 and 127.
        background->setOpacity(std::uint8_t(kToastAlpha * shown));
        background->getChildren().front()->setOpacity(std::uint8_t(255 * shown));
        m_toastRoot->visit(renderer, engine::AffineTransform::identity());
    }
    // Taken in again so that a box posted since the last update appears in this frame. Dialogs are
    // drawn after the toast and so cover it.
    takeIncoming();
    if (!m_dialogs.empty()) {
        if (!m_dialogRoot || !sameSize(win, m_dialogLayoutSize)) {
            buildDialog(win);
        }
        m_dialogRoot->visit(renderer, engine::AffineTransform::identity());
    }
}
