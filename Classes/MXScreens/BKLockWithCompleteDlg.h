#pragma once

#include "SHDialogBase.h"

/// The locked-stage notice on the "pop/j_db.png" body: the message is made of pictures (the
/// "complete the levels" line, then the tick box and the hint), with an OK button and a close
/// button in the corner; both close the dialog.
class BKLockWithCompleteDlg : public SHUI::SHDialogBase {
public:
    /// nullptr on failure.
    static BKLockWithCompleteDlg* create();
    bool init() override;

    /// Menu handler of both buttons: "button.mp3", then close().
    void clickClose(engine::Ref* sender);
    /// Back closes the dialog as its close button does.
    void onBackKey() override { clickClose(nullptr); }

    /// Gap between the tick box and the hint picture, points.
    static constexpr float kLineGap = 4;

protected:
    BKLockWithCompleteDlg() = default;
    ~BKLockWithCompleteDlg() override;
};
