// The host's dialogs and toasts: message boxes never block, come in order from any thread and
// take the input while open; the quit question quits only on yes.

#include "HostOverlay.h"
#include "HostTestSupport.h"
#include "InputMapper.h"

#include "engine/Renderer.h"
#include "engine/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace hosttest;

namespace {

// Drives the overlay with hand-made events and a renderer that only counts, so no window is
// needed. Buttons and shown toasts are examined after a call to frame(), which does the layout.
class HostOverlayTest : public EngineTest {
protected:
    /// One frame of the overlay: update, then draw (which lays out what is shown).
    void frame(double seconds = 1.0 / 60) {
        overlay.update(seconds);
        renderer.beginFrame({480, 320}, {0, 0, 0, 1});
        overlay.draw(renderer);
        renderer.endFrame();
    }
    // Sends a full key stroke but returns the answer to the key going down, since that is the half
    // a dialog takes.
    bool press(SDL_Scancode scancode) {
        const bool taken = overlay.handleEvent(key(SDL_KEYDOWN, scancode), mapper);
        overlay.handleEvent(key(SDL_KEYUP, scancode), mapper);
        return taken;
    }

    HostOverlay overlay;
    InputMapper mapper;
    engine::NullRenderer renderer;
};

TEST_F(HostOverlayTest, MessageBoxesFromAnyThreadOpenOneAfterTheOtherInOrder) {
    overlay.showMessageBox("Assert error", "first");
    // Joining at once fixes the order of the two boxes and makes sure the second is queued before
    // the checks.
    std::thread([this] { overlay.showMessageBox("Notification", "second"); }).join();
    // The overlay is modal from the moment a box is queued, before any frame has run.
    EXPECT_TRUE(overlay.isModal());
    frame();
    EXPECT_EQ(overlay.openDialogTitle(), "Assert error");
    EXPECT_GT(renderer.stats().quads, 0u) << "the open box is drawn";
    EXPECT_TRUE(press(SDL_SCANCODE_RETURN));
    // The next box opens as soon as the first is answered, with no frame in between.
    EXPECT_EQ(overlay.openDialogTitle(), "Notification");
    EXPECT_TRUE(press(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(overlay.isModal());
    EXPECT_FALSE(press(SDL_SCANCODE_ESCAPE)) << "without a dialog the game gets its Back key";
}

TEST_F(HostOverlayTest, AnOpenDialogTakesPressesAndLetsReleasesThrough) {
    overlay.showMessageBox("Sample", "text");
    frame();
    EXPECT_TRUE(overlay.handleEvent(key(SDL_KEYDOWN, SDL_SCANCODE_W), mapper));
    EXPECT_TRUE(overlay.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), mapper));
    // A release is passed on, so something pressed before the box opened can still be let go.
    EXPECT_FALSE(overlay.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 5, 5), mapper));
    // A trigger is an axis, not a button, yet a pull this strong is taken like a press.
    EXPECT_TRUE(overlay.handleEvent(axis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), mapper));
    EXPECT_EQ(overlay.dialogCount(), 1u) << "a click outside the buttons answers nothing";
    // Button A answers the box, as Return does for the keyboard.
    EXPECT_TRUE(
        overlay.handleEvent(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A), mapper));
    EXPECT_EQ(overlay.dialogCount(), 0u);
}

TEST_F(HostOverlayTest, TheQuitQuestionQuitsOnlyOnYesAndIsAskedOnce) {
    int quits = 0;
    overlay.showExitConfirm([&] { ++quits; });
    // A second question while one is open is dropped along with its callback; adding 100 would
    // make a mistaken call stand out.
    overlay.showExitConfirm([&] { quits += 100; });
    EXPECT_EQ(overlay.dialogCount(), 1u);
    frame();
    press(SDL_SCANCODE_BACKSPACE); // Cancel
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(overlay.isModal());

    // Once the question has been answered it can be asked again.
    overlay.showExitConfirm([&] { ++quits; });
    frame();
    press(SDL_SCANCODE_KP_ENTER); // Quit
    EXPECT_EQ(quits, 1);
}

TEST_F(HostOverlayTest, AClickAnswersWhenItGoesDownAndUpOnTheSameButton) {
    int quits = 0;
    overlay.showExitConfirm([&] { ++quits; });
    frame();
    // The rectangles exist only after a frame has laid out the dialog. Index 0 is Quit and index 1
    // is Cancel.
    const std::vector<engine::Rect> buttons = overlay.openDialogButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // The window is 960 × 640 pixels and screen coordinates: two pixels per point.
    const auto click = [&](Uint32 type, const engine::Rect& rect) {
        // The rectangle is in engine coordinates while mouse events carry window coordinates, so
        // the centre is converted first.
        const engine::Vec2 at = engine::Touch::convertToPixels({rect.getMidX(), rect.getMidY()});
        return overlay.handleEvent(mouseButton(type, int(at.x), int(at.y)), mapper);
    };
    click(SDL_MOUSEBUTTONDOWN, buttons[0]); // down on Quit, up on Cancel: nothing
    click(SDL_MOUSEBUTTONUP, buttons[1]);
    EXPECT_EQ(overlay.dialogCount(), 1u);
    EXPECT_TRUE(click(SDL_MOUSEBUTTONDOWN, buttons[0]));
    click(SDL_MOUSEBUTTONUP, buttons[0]);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(overlay.isModal());
}

TEST_F(HostOverlayTest, ToastsShowOneAfterTheOtherAndGoAway) {
    overlay.showToast("You have just earned a Skip");
    overlay.showToast("Lives are full");
    EXPECT_FALSE(overlay.isModal()) << "a toast does not take the input";
    frame();
    EXPECT_EQ(overlay.shownToast(), "You have just earned a Skip");
    // The full time one toast is on screen: fading in, standing, fading out.
    const double life = HostOverlay::kToastFadeInSeconds + HostOverlay::kToastSeconds +
                        HostOverlay::kToastFadeOutSeconds;
    // One step as long as a whole toast ends the first and brings up the second within the same
    // frame.
    frame(life);
    EXPECT_EQ(overlay.shownToast(), "Lives are full");
    // With the queue empty, the shown text becomes an empty string.
    frame(life);
    EXPECT_EQ(overlay.shownToast(), "");
}

} // namespace
