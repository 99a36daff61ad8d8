#pragma once

#include "DDFacebookDelegate.h"
#include "SHDialogBase.h"

#include <string>

namespace engine {
class Label;
class MenuItem;
} // namespace engine

/// Adding friends by friend code, where the host's social network works by codes (the desktop
/// network): the player's own code to tell a friend, an on-screen pad to type the friend's
/// code, and the add button. Two players become friends when both have added the other's code.
class MXFriendCodeDlg : public SHUI::SHDialogBase, public DDFacebookDelegate {
public:
    /// nullptr on failure.
    static MXFriendCodeDlg* create();
    bool init() override;

    /// A key of the pad: appends its character (up to the code's length).
    void clickKey(engine::Ref* sender);
    /// Removes the last character typed.
    void clickDelete(engine::Ref* sender = nullptr);
    /// Sends the typed code to the host.
    void clickAdd(engine::Ref* sender = nullptr);
    void clickClose(engine::Ref* sender = nullptr);

    /// The login a new run needs before the code is known.
    void fbLoginDidFinish(const std::string& uid, const std::string& name,
                          const std::string& pictureUrl, const std::string& extra,
                          const std::string& accessToken, double expirationDate) override;
    void fbLoginDidFailed(const std::string& error) override;
    void fbAddFriendDidFinish(bool mutual, const std::string& name) override;
    void fbAddFriendDidFailed(const std::string& error) override;

    /// Types a whole code, as the pad would (letters outside the code alphabet are skipped).
    void typeCode(const std::string& code);
    const std::string& getTypedCode() const { return m_typed; }
    engine::Label* getOwnCodeLabel() const { return m_ownCodeLabel; }
    engine::Label* getEntryLabel() const { return m_entryLabel; }
    engine::Label* getStatusLabel() const { return m_statusLabel; }
    engine::MenuItem* getAddButton() const { return m_addButton; }

    /// Characters of friend codes, and their length.
    static constexpr const char* kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr std::size_t kCodeLength = 8;
    /// "ABCD-EFGH" for a whole code; shorter ones are padded with "_".
    static std::string displayCode(const std::string& code);

protected:
    MXFriendCodeDlg() = default;
    ~MXFriendCodeDlg() override;

    void updateEntry();
    void showOwnCode();

    std::string m_typed;
    engine::Label* m_ownCodeLabel = nullptr;
    engine::Label* m_entryLabel = nullptr;
    engine::Label* m_statusLabel = nullptr;
    engine::MenuItem* m_addButton = nullptr;
    bool m_waiting = false;
};
