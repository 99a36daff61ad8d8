/*
 * Tests the message box from layout to closing: which buttons a mask brings, where they sit, what
 * the delegate hears, and how texts and pictures follow the language. Layout is checked on dialogs
 * that are created but not shown; behaviour is checked on shown ones, through menu items, the back
 * key and taps. Input from the driver takes effect in the next frame, so a frame is run after it.
 * The text helpers that fill numbers into translations are tested here too, because the dialogs
 * depend on them.
 */
#include "DialogTestFixture.h"

#include "BKDialog.h"
#include "BKDialogDelegate.h"
#include "BKLockWithCompleteDlg.h"
#include "BKSkipPlusDlg.h"
#include "MXScreenTexts.h"
#include "MXUtility.h"

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

/// The picture a menu item shows when not pressed, as a resource path ending.
std::string normalPicture(engine::MenuItem* item) {
    // A null item, or one without a sprite, ends up as an empty string, so the comparison with a
    // picture name fails instead of crashing.
    auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
    if (sprite == nullptr) {
        return {};
    }
    auto* image = dynamic_cast<engine::Sprite*>(sprite->getNormalImage());
    return image != nullptr && image->getTexture() != nullptr ? image->getTexture()->getPath()
                                                              : std::string();
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length test has to come first: without it the unsigned subtraction would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Delegate that notes which button closed a dialog and whether the dialog still had a parent at
// that moment. The two lists grow together, one entry per call.
class Recorder : public BKDialogDelegate {
public:
    void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) override {
        buttons.push_back(button);
        // Must be asked inside the callback, as the parent is gone once the dialog has closed.
        stillShown.push_back(dialog->getParent() != nullptr);
    }
    std::vector<int> buttons;
    std::vector<bool> stillShown;
};

class BKDialogTest : public DialogTest {};

// Mask 1 brings OK, mask 2 the corner close button, and 3 both of them plus Cancel. The quit style
// changes the Cancel picture and nothing else that is checked here.
TEST_F(BKDialogTest, ButtonMasksPlaceTheButtonsAndSizeTheMessage) {
    struct Case {
        const char* name;
        unsigned buttons;
        bool quitStyle;
        bool ok, cancel, close;
        // Checked only when OK is expected. Alone it sits at the centre, 150; beside Cancel the
        // two stand 65 to either side, at 215 and 85.
        float okX;
        const char* cancelPicture;
        // Without the button row the message gains its 40 units: 81 becomes 121. Its centre drops
        // by 20, from 105.5 to 85.5, so the upper edge stays at 146.
        float messageHeight; // box height with a title
        float messageY;
    };
    // Body 300 × 200, margin 10, buttons 40 high.
    const std::vector<Case> cases = {
        {"OK only", 1, false, true, false, false, 150, "", 81, 105.5f},
        {"close only", 2, false, false, false, true, 0, "", 121, 85.5f},
        {"OK, Cancel and close", 3, false, true, true, true, 215, "pop/cancel_1.png", 81, 105.5f},
        {"quit style", 3, true, true, true, true, 215, "pop/quit_1.png", 81, 105.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference keeps the dialog alive during the checks, since it is not added to a
        // scene.
        engine::RefPtr<BKDialog> dialog(
            BKDialog::create("Title", "Message", c.buttons, nullptr, c.quitStyle));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getOKButton() != nullptr, c.ok);
        EXPECT_EQ(dialog->getCancelButton() != nullptr, c.cancel);
        EXPECT_EQ(dialog->getCloseButton() != nullptr, c.close);
        if (c.ok) {
            EXPECT_EQ(dialog->getOKButton()->getPosition(), engine::Vec2(c.okX, 25));
            EXPECT_TRUE(endsWith(normalPicture(dialog->getOKButton()), "pop/ok_1.png"));
        }
        if (c.cancel) {
            EXPECT_EQ(dialog->getCancelButton()->getPosition(), engine::Vec2(85, 25));
            EXPECT_TRUE(endsWith(normalPicture(dialog->getCancelButton()), c.cancelPicture));
        }
        if (c.close) {
            EXPECT_EQ(dialog->getCloseButton()->getPosition(), engine::Vec2(300, 200));
            // With this anchor the button's upper right corner lies exactly on the corner of the
            // body.
            EXPECT_EQ(dialog->getCloseButton()->getAnchorPoint(), engine::Vec2(1, 1));
        }
        EXPECT_EQ(dialog->getMessageLabel()->getContentSize(), engine::Size(260, c.messageHeight));
        EXPECT_EQ(dialog->getMessageLabel()->getPosition(), engine::Vec2(150, c.messageY));
        EXPECT_EQ(dialog->getTitleLabel()->getPosition(), engine::Vec2(150, 175));
        EXPECT_EQ(dialog->getTitleLabel()->getColor(), (engine::Color3B{255, 240, 85}));
        EXPECT_EQ(dialog->getMessageLabel()->getColor(), (engine::Color3B{255, 254, 178}));
    }
    // Without a title the message takes the title's room too.
    engine::RefPtr<BKDialog> untitled(BKDialog::create("", "Message", 1, nullptr, false));
    EXPECT_EQ(untitled->getMessageLabel()->getContentSize(), engine::Size(260, 110));
}

// Follows three dialogs with one recorder, so its list carries on from one to the next. The
// delegate is told first and the dialog removed afterwards; the back key acts as Cancel where the
// mask offers it.
TEST_F(BKDialogTest, ButtonsTellTheDelegateBeforeClosingAndBackIsCancel) {
    Recorder recorder;
    engine::RefPtr<BKDialog> dialog(
        MXUtility::alert("Update", "Please update", 3, &recorder, 7, false));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getTag(), 7);
    ASSERT_NE(dialog->getParent(), nullptr); // shown at once
    frames(1);
    dialog->getOKButton()->activate();
    EXPECT_EQ(recorder.buttons, std::vector<int>{kBKDialogButtonOK});
    EXPECT_EQ(recorder.stillShown, std::vector<bool>{true});
    EXPECT_EQ(soundCalls(), std::vector<std::string>{"playEffect button.mp3"});
    EXPECT_EQ(SHUI::SHDialogQueue::shareQueue()->getShowingCount(), 0);

    // Back: Cancel on a dialog that has a way out, nothing on an OK-only one.
    engine::RefPtr<BKDialog> cancellable(MXUtility::alert("", "Sure?", 3, &recorder, 0, true));
    frames(1);
    engine::InputDriver::getInstance()->pressBack();
    frames(1);
    EXPECT_EQ(recorder.buttons, (std::vector<int>{kBKDialogButtonOK, kBKDialogButtonCancel}));
    EXPECT_EQ(cancellable->getParent(), nullptr);
    engine::RefPtr<BKDialog> forced(MXUtility::alert("", "Update now", 1, &recorder, 0, false));
    frames(1);
    engine::InputDriver::getInstance()->pressBack();
    frames(1);
    // Still two entries: back on an OK-only dialog neither calls the delegate nor closes the box.
    EXPECT_EQ(recorder.buttons.size(), 2u);
    EXPECT_NE(forced->getParent(), nullptr);
    // A dialog without a delegate keeps working.
    forced->setDelegate(nullptr);
    forced->getOKButton()->activate();
    EXPECT_EQ(forced->getParent(), nullptr);
}

// The language is set before each dialog is made, because pictures and texts are chosen at
// creation. The close button has no Chinese picture and keeps the plain one.
TEST_F(BKDialogTest, LocalisedPicturesAndTexts) {
    setLanguage("zh");
    engine::RefPtr<BKDialog> dialog(BKDialog::create("", "", 3, nullptr, true));
    EXPECT_TRUE(endsWith(normalPicture(dialog->getOKButton()), "pop/ok_1-zh.png"));
    EXPECT_TRUE(endsWith(normalPicture(dialog->getCancelButton()), "pop/quit_1-zh.png"));
    EXPECT_TRUE(endsWith(normalPicture(dialog->getCloseButton()), "lobby/x.png"));

    engine::RefPtr<BKSkipPlusDlg> skips(BKSkipPlusDlg::create(3, 1));
    // The first argument is the new total and the second the increase, while the sentence names
    // the increase first.
    EXPECT_EQ(skips->getMessageLabel()->getString(), "你的跳关次数增加了 1 次，现在共有 3 次。");
    setLanguage("en");
    skips = BKSkipPlusDlg::create(2, 2);
    EXPECT_EQ(skips->getMessageLabel()->getString(),
              "Your skips have increased by 2. You now have 2.");
}

// Translated texts are treated as data, not as printf formats. Placeholders take the numbers in
// order; a missing placeholder drops a number, and a surplus one stays in the text, so {1, 3}
// turns three of them into "1 3 %d". With printf, a stray %s or %n would use arguments that were
// not passed.
TEST_F(BKDialogTest, TranslationsAreFilledWithoutPrintf) {
    struct Case {
        const char* format;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"by %d, total %d.", "by 1, total 3."},
        {"only %d", "only 1"},
        {"%d %d %d", "1 3 %d"},
        {"odd %s %n %x %d", "odd %s %n %x 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MXScreenTexts::fillNumbers(c.format, {1, 3}), c.expected) << c.format;
    }
    EXPECT_EQ(MXScreenTexts::fillTexts("%s %s", {"Version", "1.0.2"}), "Version 1.0.2");
    EXPECT_EQ(MXScreenTexts::fillCount("You have got %u lives", 3), "You have got 3 lives");
    // Just the count placeholder is replaced; a %s in the same text stays as it is.
    EXPECT_EQ(MXScreenTexts::fillCount("%s got %u", 3), "%s got 3");
}

// Goes through real taps instead of activate, so the positions of the buttons are tested as well.
// The notice is opened a second time to show that closing leaves the queue ready for another.
TEST_F(BKDialogTest, LockNoticeClosesFromBothButtons) {
    MXUtility::showLockWithComplete();
    auto* queue = SHUI::SHDialogQueue::shareQueue();
    EXPECT_EQ(queue->getShowingCount(), 1);
    frames(1);
    // The 300 × 200 body spans (90, 60) to (390, 260) in the window.
    engine::InputDriver::getInstance()->tap({370, 240}); // the corner close button
    frames(1);
    EXPECT_EQ(queue->getShowingCount(), 0);
    EXPECT_EQ(soundCalls(), std::vector<std::string>{"playEffect button.mp3"});
    MXUtility::showLockWithComplete();
    frames(1);
    // Half the body's width and 45 above its lower edge.
    engine::InputDriver::getInstance()->tap({240, 105}); // OK
    frames(1);
    EXPECT_EQ(queue->getShowingCount(), 0);
}

} // namespace
