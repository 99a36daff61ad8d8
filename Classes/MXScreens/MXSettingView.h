#pragma once

#include "SHDialogBase.h"

namespace engine {
class Label;
class MenuItemToggle;
} // namespace engine

/// The settings dialog: music and sound switches (stored at once and applied to the sound
/// engine), the contact button (the host's e-mail composer) and the version line, with a close
/// button in the corner.
class MXSettingView : public SHUI::SHDialogBase {
public:
    /// nullptr on failure.
    static MXSettingView* create();
    bool init() override;

    /// Stores the music switch, plays "button.mp3", then starts or stops the background music.
    void clickMusic(engine::Ref* sender);
    /// Stores the sound switch and sets the effects volume before the button sound, so the click
    /// is heard only when sound is on.
    void clickSound(engine::Ref* sender);
    /// Opens the host's e-mail composer (no attachment).
    void clickContact(engine::Ref* sender);
    /// "button.mp3", then close().
    void clickClose(engine::Ref* sender);
    /// Back closes the dialog as its close button does.
    void onBackKey() override { clickClose(nullptr); }

    engine::MenuItemToggle* getMusicSwitch() const { return m_musicSwitch; }
    engine::MenuItemToggle* getSoundSwitch() const { return m_soundSwitch; }
    engine::Label* getVersionLabel() const { return m_versionLabel; }

    /// Stored settings, both true by default.
    static constexpr const char* kMusicKey = "SANDBOX_SETTING_MUSIC";
    static constexpr const char* kSoundKey = "SANDBOX_SETTING_SOUND";
    /// The lobby's background music.
    static constexpr const char* kMusicFile = "main_bg.mp3";

protected:
    MXSettingView() = default;
    ~MXSettingView() override;

    engine::MenuItemToggle* m_musicSwitch = nullptr;
    engine::MenuItemToggle* m_soundSwitch = nullptr;
    engine::Label* m_versionLabel = nullptr;
};
