#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <SDL_events.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class LayerColor;
class Node;
class Renderer;
} // namespace engine

class InputMapper;

/// What the desktop host draws over the game: small toasts (due notifications) and the dialogs a
/// phone's system would show (message boxes, the quit question). Dialogs are modal like the
/// system's: while one is open it takes the pointer, the fingers and the keyboard, and the game
/// goes on running underneath. Nothing here blocks the frame loop.
///
/// Keys: Enter or Space answers the dialog's first button (OK, Quit), Escape or Backspace its
/// last (OK, Cancel); on a controller A and B do the same.
class HostOverlay {
public:
    /// Seconds a toast stays fully visible.
    static constexpr double kToastSeconds = 4.0;
    /// Seconds a toast takes to fade in and out.
    static constexpr double kToastFadeInSeconds = 0.25;
    static constexpr double kToastFadeOutSeconds = 0.5;

    HostOverlay();
    ~HostOverlay();
    HostOverlay(const HostOverlay&) = delete;
    HostOverlay& operator=(const HostOverlay&) = delete;

    /// Queues a toast (main thread). Toasts show one after the other.
    void showToast(const std::string& text);
    /// Queues a message box with an OK button; safe from any thread. Boxes show one after the
    /// other, in the order they came.
    void showMessageBox(const std::string& title, const std::string& message);
    /// Asks whether to quit; `quit` runs when the player says yes (main thread). A second request
    /// while the question is open is ignored.
    void showExitConfirm(std::function<void()> quit);

    /// True while a dialog is open or waiting to open.
    bool isModal() const;
    /// Offers an event to the open dialog; true when the dialog took it. Presses and keys go to
    /// an open dialog only; releases pass through as well (the mapper needs them to let go).
    bool handleEvent(const SDL_Event& event, const InputMapper& geometry);
    /// Advances the toasts by `seconds` and opens the next dialog.
    void update(double seconds);
    /// Draws the overlay over the finished scene, in design units.
    void draw(engine::Renderer& renderer);

    /// Texts of the open dialog and the toast on screen, for tests ("" when none).
    std::string openDialogTitle() const;
    std::string shownToast() const;
    /// Message boxes and questions not yet answered, the open one included.
    std::size_t dialogCount() const;
    /// Where the open dialog's buttons are, in design units (laid out at the last draw).
    std::vector<engine::Rect> openDialogButtons() const;

private:
    struct Button {
        std::string text;
        std::function<void()> action;
        engine::Rect rect; ///< design units, set by the layout
    };
    struct Dialog {
        std::string title;
        std::string message;
        std::vector<Button> buttons;
        bool isExitConfirm = false;
    };

    void takeIncoming();
    void buildDialog(engine::Size win);
    void buildToast(engine::Size win);
    /// Runs a button of the open dialog and closes the dialog.
    void answer(std::size_t button);
    int buttonAt(engine::Vec2 designPoint) const;
    void setPressed(int button);

    mutable std::mutex m_incomingMutex;
    std::deque<Dialog> m_incoming; ///< message boxes from any thread

    std::deque<Dialog> m_dialogs; ///< front is the open one
    engine::RefPtr<engine::Node> m_dialogRoot;
    std::vector<engine::LayerColor*> m_buttonLayers; ///< children of m_dialogRoot
    int m_pressedButton = -1;
    engine::Size m_dialogLayoutSize;

    std::deque<std::string> m_toasts; ///< front is the shown one
    double m_toastAge = 0;
    engine::RefPtr<engine::Node> m_toastRoot;
    engine::Size m_toastLayoutSize;
};
