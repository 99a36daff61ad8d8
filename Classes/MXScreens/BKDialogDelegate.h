#pragma once

namespace SHUI {
class SHDialogBase;
}

/// Buttons a dialog reports to its delegate.
enum BKDialogButton : int {
    kBKDialogButtonOK = 1,
    /// Cancel, or the close button in the corner.
    kBKDialogButtonCancel = 2,
};

/// Told which button closed a message dialog; the default does nothing. The lobby, the first
/// screen, the race screen, the level list, the leaderboard and the lives dialogs implement it.
class BKDialogDelegate {
public:
    virtual ~BKDialogDelegate();
    /// `button` is kBKDialogButtonOK or kBKDialogButtonCancel. Called before the dialog leaves
    /// the screen; the delegate may queue the next dialog from here.
    virtual void dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button);
};
