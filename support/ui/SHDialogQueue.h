#pragma once

#include "engine/Ref.h"

#include <vector>

namespace SHUI {

class SHDialogBase;

/// Name of the notification a queued dialog posts when it closes.
inline constexpr const char* kSHDialogQueueExitNotification = "NOTIFICATION_SHDIALOGQUEUE_EXIT";

/// The one queue every modal dialog is shown through: one at a time, in order, never while a
/// scene transition runs or a scene change is pending. A shown dialog sits on a dimming layer
/// (black at opacity 153) at z-order 1000 of the running scene; when it closes, the next
/// waiting dialog comes up. `insertDialog` at index 0 shows a dialog at once, above any showing.
class SHDialogQueue : public engine::Ref {
public:
    /// The single instance; the first call creates it and observes the exit notification.
    static SHDialogQueue* shareQueue();
    /// Drops the instance and whatever waits in it (tests; the game keeps it for the run).
    static void purgeSharedQueue();

    /// Appends a dialog (null is ignored); shows it at once when nothing is showing.
    void addDialog(SHDialogBase* dialog);
    /// Inserts a dialog at a position; index 0 shows it now. An index past the end appends.
    void insertDialog(SHDialogBase* dialog, unsigned index);
    /// Takes a waiting dialog out of the queue (null ignored); one on screen is not affected.
    void removeDialog(SHDialogBase* dialog);
    /// Drops every waiting dialog; the showing count stays.
    void clearQueue();
    /// Shows the dialog at the head when the scene allows, else retries on a following frame.
    void showDialog();
    /// Handler of the exit notification.
    void exitNotification(engine::Ref* sender);
    /// The scheduled retry of showDialog.
    void checkScene(float dt);

    /// Dialogs put on screen whose exit notification has not arrived yet.
    int getShowingCount() const { return m_showingCount; }
    /// Dialogs waiting, in showing order.
    const std::vector<SHDialogBase*>& getQueue() const { return m_queue; }

    /// z-order of the dimming layer in the running scene, and its opacity.
    static constexpr int kDialogZOrder = 1000;
    static constexpr std::uint8_t kDimOpacity = 153;

protected:
    SHDialogQueue() = default;
    ~SHDialogQueue() override;

private:
    int m_showingCount = 0;
    std::vector<SHDialogBase*> m_queue; // retained
};

} // namespace SHUI
