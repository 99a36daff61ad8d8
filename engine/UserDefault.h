#pragma once

#include <string>
#include <vector>

namespace engine {

/// The engine's stored settings: typed values by key in an SQLite database in the writable
/// directory. Sets are visible to gets at once; `flush` makes every earlier set durable in one
/// transaction. A crash at any moment leaves each key with its old or its new value. A corrupt
/// or unreadable database is set aside (renamed) with a clear log message and the store starts
/// empty, so every get gives its default; it never crashes the game. A database another process
/// holds locked is waited for (`kLockWaitMs`); if it stays locked the store runs on defaults,
/// writes nothing and says so through `isOpen`.
class UserDefault {
public:
    /// The store of the current platform's writable directory ("UserDefault.sqlite").
    static UserDefault* sharedUserDefault();
    /// Closes the shared store (flushing it) so the next `sharedUserDefault` opens it afresh:
    /// for tests and tools that switch writable directories.
    static void purgeSharedUserDefault();

    /// What a returned `flush` promises.
    enum class Durability {
        /// The changes survive a crash of the program and a power loss (the disk is synced).
        Synced,
        /// The changes survive a crash of the program, not a power loss (no disk sync): only
        /// for a throw-away writable directory, such as a tool's temporary one.
        Unsynced,
    };
    /// Durability of the shared stores opened from now on (`Synced` until changed).
    static void setSharedDurability(Durability durability);

    /// Time the store waits, while opening and flushing, for another process that holds the
    /// database, in ms.
    static constexpr int kLockWaitMs = 5000;

    /// Opens (creating if needed) a store at a full path, waiting up to `lockWaitMs` for
    /// another process that holds it.
    explicit UserDefault(const std::string& databasePath, int lockWaitMs = kLockWaitMs,
                         Durability durability = Durability::Synced);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = {});

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    /// True when the key holds a value.
    bool hasKey(const char* key);
    /// Removes a key.
    void deleteValueForKey(const char* key);
    /// Makes every earlier set durable (one transaction, one disk sync; none when nothing
    /// changed); false (with a log message) when the disk refused. A background flush under
    /// way is waited for first.
    bool flush();
    /// Starts making every earlier set durable, in one transaction as `flush` does, on a thread
    /// of the store's own, and returns at once: for a moment that must not wait for the disk.
    /// The changes are durable once `waitForFlush` returns true; `flush`, the next background
    /// flush and closing the store wait for it first. Sets and gets go on meanwhile. False
    /// (with a log message) when the store is not open.
    bool flushInBackground();
    /// Waits for the background flush under way, if any: true when it made its changes durable
    /// (or none was under way); false, with a log message, when it failed: its changes are
    /// pending again for the next flush.
    bool waitForFlush();

    /// Every key and its value as text, sorted by key (for the save inspector).
    std::string dumpAsText();
    /// Every key that holds a value, sorted (for the save inspector).
    std::vector<std::string> keys();

    /// False when the database could not be opened (held by another process past the wait,
    /// unreadable or not creatable): gets give defaults and sets and flushes are kept in memory
    /// only.
    bool isOpen() const;

    /// Full path of the database file.
    const std::string& getPath() const { return m_path; }

private:
    struct Impl;
    Impl* m_impl;
    std::string m_path;
};

} // namespace engine
