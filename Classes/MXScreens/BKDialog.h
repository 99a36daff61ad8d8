#pragma once

#include "SHDialogBase.h"

#include <string>

class BKDialogDelegate;

namespace engine {
class Label;
class Menu;
class MenuItem;
} // namespace engine

/// Button mask of a message dialog: an OK button; a close button in the corner (and, together
/// with OK, a Cancel button).
enum BKDialogButtonMask : unsigned {
    kBKDialogMaskOK = 1u << 0,
    kBKDialogMaskClose = 1u << 1,
};

/// The game's standard message dialog on the "pop/j_db.png" body: a title, a message and up to
/// three buttons. With OK only, OK sits in the middle; with close only, the close button sits in
/// the top-right corner and the message gets the room of the missing button; with both, OK is on
/// the right, Cancel ("quit" pictures in quit style) on the left and the close button in the
/// corner. The message sits between the title and the bottom buttons. OK reports button 1,
/// Cancel and close report 2, to the delegate (when set) before the dialog closes.
class BKDialog : public SHUI::SHDialogBase {
public:
    /// nullptr on failure. `buttons` is a BKDialogButtonMask; texts are already localised.
    static BKDialog* create(const std::string& title, const std::string& message, unsigned buttons,
                            BKDialogDelegate* delegate, bool quitStyle);
    virtual bool initWithTitle(const std::string& title, const std::string& message,
                               unsigned buttons, BKDialogDelegate* delegate, bool quitStyle);

    /// Not owned; may be null.
    BKDialogDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(BKDialogDelegate* delegate) { m_delegate = delegate; }

    /// Menu handlers: "button.mp3", the delegate, then close().
    void clickOK(engine::Ref* sender);
    void clickCancel(engine::Ref* sender);

    /// Back is Cancel when the dialog has a way out; a dialog with OK alone ignores it.
    void onBackKey() override;

    engine::Label* getTitleLabel() const { return m_titleLabel; }
    engine::Label* getMessageLabel() const { return m_messageLabel; }
    engine::MenuItem* getOKButton() const { return m_okButton; }
    engine::MenuItem* getCancelButton() const { return m_cancelButton; }
    engine::MenuItem* getCloseButton() const { return m_closeButton; }

    /// Layout on the body, points.
    static constexpr float kButtonBottom = 25;
    static constexpr float kTextWidth = 260;
    static constexpr float kTitleHeight = 25;
    static constexpr float kTitleTopMargin = 25;
    static constexpr float kTitleGap = 4;
    static constexpr float kMessageAreaHeight = 150;
    static constexpr float kTitleFontSize = 19;
    static constexpr float kMessageFontSize = 17;

protected:
    BKDialog() = default;
    ~BKDialog() override;

    /// Plays the button sound, tells the delegate and closes.
    void finishWithButton(int button);

    engine::Label* m_titleLabel = nullptr;   // on the body
    engine::Label* m_messageLabel = nullptr; // on the body
    engine::MenuItem* m_okButton = nullptr;
    engine::MenuItem* m_cancelButton = nullptr;
    engine::MenuItem* m_closeButton = nullptr;
    BKDialogDelegate* m_delegate = nullptr;
};
