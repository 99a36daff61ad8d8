#pragma once

#include "SHDialogBase.h"

#include <string>

namespace engine {
class Label;
}

/// The notice that the weekly skips have grown: "skip/cx_db.png" with its picture at the left
/// edge, the message with the skips added and the new total, an OK button and a close button at
/// the right edge; both close the dialog.
class BKSkipPlusDlg : public SHUI::SHDialogBase {
public:
    /// nullptr on failure.
    static BKSkipPlusDlg* create(int totalSkips, int addedSkips);
    virtual bool initWithSkips(int totalSkips, int addedSkips);

    /// Menu handler of both buttons: "button.mp3", then close().
    void clickClose(engine::Ref* sender);
    /// Back closes the dialog as its close button does.
    void onBackKey() override { clickClose(nullptr); }
    engine::Label* getMessageLabel() const { return m_messageLabel; }

    /// The message's key in the language files.
    static constexpr const char* kMessageKey =
        "Your opportunities to skip has increased by %d. The total number is %d.";

protected:
    BKSkipPlusDlg() = default;
    ~BKSkipPlusDlg() override;

    engine::Label* m_messageLabel = nullptr; // on the body
};
