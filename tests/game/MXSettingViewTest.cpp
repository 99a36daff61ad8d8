/*
 * Drives the settings dialog through its switches and its contact button, and observes it from
 * outside: in the stored settings, in the recorded sound calls and in the recorded host calls. A
 * switch has to do two things at once, change what is heard and write its key to disk. Both
 * records keep growing, so the tests clear them before the step they want to look at.
 */
#include "DialogTestFixture.h"

#include "MXSettingView.h"

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"

namespace {

class MXSettingViewTest : public DialogTest {};

TEST_F(MXSettingViewTest, SwitchesStartFromTheStoredSettings) {
    struct Case {
        bool storeMusic, music, storeSound, sound;
        unsigned musicIndex, soundIndex;
    };
    // Index 1 is on and 0 is off. Nothing in the loop empties the store, so the case that relies
    // on missing keys has to come first.
    const std::vector<Case> cases = {
        {false, false, false, false, 1, 1}, // nothing stored: both on
        {true, false, true, true, 0, 1},
        {true, true, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        engine::UserDefault* store = settings();
        if (c.storeMusic) {
            store->setBoolForKey(MXSettingView::kMusicKey, c.music);
        }
        if (c.storeSound) {
            store->setBoolForKey(MXSettingView::kSoundKey, c.sound);
        }
        // This view is not given to the dialog queue, so the RefPtr holds it for the checks and
        // lets it go at the end of each pass.
        engine::RefPtr<MXSettingView> view(MXSettingView::create());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->getMusicSwitch()->getSelectedIndex(), c.musicIndex);
        EXPECT_EQ(view->getSoundSwitch()->getSelectedIndex(), c.soundIndex);
    }
}

TEST_F(MXSettingViewTest, SwitchingStoresDurablyAndAppliesAtOnce) {
    MXSettingView* view = MXSettingView::create();
    SHUI::SHDialogQueue::shareQueue()->insertDialog(view, 0);
    frames(1);
    // Music is started so that the switch has something to stop; clearing the calls then leaves
    // only what the switch itself causes.
    m_sound.playBackgroundMusic(MXSettingView::kMusicFile, true);
    m_sound.clearCalls();

    view->getMusicSwitch()->activate(); // on → off
    EXPECT_EQ(soundCalls(),
              (std::vector<std::string>{"playEffect button.mp3", "stopBackgroundMusic"}));
    m_sound.clearCalls();
    view->getMusicSwitch()->activate(); // off → on
    EXPECT_EQ(soundCalls(), (std::vector<std::string>{"playEffect button.mp3",
                                                      "playBackgroundMusic main_bg.mp3"}));
    m_sound.clearCalls();

    // The click is silent when switching sound off and heard when switching it on.
    view->getSoundSwitch()->activate();
    ASSERT_EQ(m_sound.calls().size(), 2u);
    EXPECT_EQ(m_sound.calls()[0].op, "setEffectsVolume");
    EXPECT_FLOAT_EQ(m_sound.calls()[0].volume, 0.0f);
    EXPECT_EQ(m_sound.calls()[1].op, "playEffect");
    m_sound.clearCalls();
    view->getSoundSwitch()->activate();
    ASSERT_EQ(m_sound.calls().size(), 2u);
    EXPECT_FLOAT_EQ(m_sound.calls()[0].volume, 1.0f);
    view->getSoundSwitch()->activate(); // off again, for the stored check

    // Flushed: a fresh store sees music on, sound off.
    engine::UserDefault::purgeSharedUserDefault();
    // Each default is the opposite of the expected value, so a key that never reached the disk
    // fails the check. Music was switched twice and ends on, sound three times and ends off.
    EXPECT_TRUE(settings()->getBoolForKey(MXSettingView::kMusicKey, false));
    EXPECT_FALSE(settings()->getBoolForKey(MXSettingView::kSoundKey, true));
}

TEST_F(MXSettingViewTest, ContactOpensTheMailComposerAndTheVersionLineReadsTheHost) {
    setAppVersion("1.4.2");
    setLanguage("zh");
    MXSettingView* view = MXSettingView::create();
    EXPECT_EQ(view->getVersionLabel()->getString(), "版本 1.4.2");
    EXPECT_EQ(view->getVersionLabel()->getPosition(), engine::Vec2(320 - 50, 36));
    clearHostCalls();
    view->clickContact(nullptr);
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"shareByEmailWithFile"});
    // The sound record is not cleared in this test, so this also requires that building the view
    // plays nothing.
    EXPECT_EQ(soundCalls(), std::vector<std::string>{"playEffect button.mp3"});
    // Back closes it like the close button.
    SHUI::SHDialogQueue::shareQueue()->insertDialog(view, 0);
    frames(1);
    engine::InputDriver::getInstance()->pressBack();
    frames(1);
    EXPECT_EQ(SHUI::SHDialogQueue::shareQueue()->getShowingCount(), 0);
}

} // namespace
