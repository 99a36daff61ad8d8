#pragma once

namespace SHUI {
class SHDialogBase;
}

/// Buttons the leaderboard dialog reports to its delegate.
enum MXRankDlgButton : int {
    /// The back button.
    kMXRankDlgButtonBack = 0,
};

/// Told which button closed the leaderboard dialog. The default does nothing.
class MXRankDlgDelegate {
public:
    virtual ~MXRankDlgDelegate() = default;
    /// Called as the dialog closes.
    virtual void dialogWillCloseWithButton(SHUI::SHDialogBase* /*dialog*/,
                                           MXRankDlgButton /*button*/) {}
};
