#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The game's planned local notifications, kept in a JSON file in the writable directory so they
/// survive a restart. The desktop has no notification tray of the game's own: the host shows a
/// notification in an in-game toast once it is due. Main thread only.
class NotificationStore {
public:
    /// One planned notification.
    struct Notification {
        int id = 0;
        std::string title;
        std::string text;
        /// When it is due, seconds since the Unix epoch.
        std::int64_t dueTime = 0;

        bool operator==(const Notification&) const = default;
    };

    /// Name of the file in the writable directory.
    static constexpr const char* kFileName = "notifications.json";
    /// What the names of unreadable files kept aside add to the file's name, before the time.
    static constexpr const char* kBrokenTag = ".broken";

    /// A store kept in `filePath` (nothing is read until `load`).
    explicit NotificationStore(std::string filePath);

    /// Reads the file. A missing file is an empty store; a file that is not ours to read is moved
    /// aside (so nothing is lost) to a name of its own, "<file>.broken-<seconds since the
    /// epoch>" with "-2", "-3" … when that is taken, and the store starts empty; entries that
    /// make no sense are left out. Messages go to the log.
    void load();
    /// Plans notification `id`, replacing a planned one with the same id, and saves.
    void schedule(int id, const std::string& title, const std::string& text, std::int64_t dueTime);
    /// Drops planned notification `id` and saves; false when none was planned.
    bool cancel(int id);
    /// Takes every notification due at `now` (seconds since the Unix epoch) out of the store,
    /// earliest first, and saves when there were any.
    std::vector<Notification> takeDue(std::int64_t now);

    /// Planned notifications, in the order they were planned.
    const std::vector<Notification>& pending() const { return m_pending; }
    const std::string& filePath() const { return m_filePath; }

private:
    void save();

    std::string m_filePath;
    std::vector<Notification> m_pending;
};
