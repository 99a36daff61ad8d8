#include "engine/UserDefault.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <strings.h>
#include <system_error>
#include <thread>

namespace engine {

namespace {

constexpr const char* kDatabaseName = "UserDefault.sqlite";

/// How a value was set; reads of another kind convert from the text.
enum class Kind : int { Bool = 1, Integer = 2, Float = 3, Double = 4, String = 5 };

struct Entry {
    Kind kind = Kind::String;
    std::string text;
};

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Bool:
        return "bool";
    case Kind::Integer:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::Double:
        return "double";
    case Kind::String:
        break;
    }
    return "string";
}

template <typename Real> std::string realText(Real value) {
    // Shortest text that reads back to the same value.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A number at the start of the text (after blanks), or nothing when there is none.
std::optional<double> leadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || std::isnan(number)) {
        return std::nullopt;
    }
    return number;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

/// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_result == SQLITE_OK && m_stmt != nullptr; }
    int result() const { return m_result; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_result = SQLITE_OK;
};

UserDefault* g_shared = nullptr;
UserDefault::Durability g_sharedDurability = UserDefault::Durability::Synced;

} // namespace

struct UserDefault::Impl {
    sqlite3* db = nullptr;
    /// Every key as gets see it (stored values plus sets since the last flush).
    std::map<std::string, Entry> values;
    /// Sets and deletions by key; nullopt marks a deletion.
    using Changes = std::map<std::string, std::optional<Entry>>;
    /// Sets and deletions since the last successful flush (or the one under way).
    Changes pending;

    ~Impl() {
        if (background) {
            background->thread.join();
        }
        close();
    }

    void close() {
        if (db != nullptr) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    // Error code of the first failing step, SQLITE_OK when the store is open and loaded.
    int open(const std::string& path, int lockWaitMs, Durability durability) {
        int code = sqlite3_open_v2(
            path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            return code;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, lockWaitMs);
        // Write-ahead log synced at every commit: a flush costs one sync and survives power
        // loss; the frames of an interrupted one carry no commit and are ignored the next time
        // the file is opened. An older store's rollback journal is played back first, and a
        // file system without the log's shared memory keeps the rollback journal, as durable.
        // A throw-away directory's store skips the syncs: its commits still survive a crash of
        // the program, whole or not at all.
        code = exec(durability == Durability::Synced
                        ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                        : "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;");
        if (code != SQLITE_OK) {
            return code;
        }
        // Readers do not wait for a writer in the log, so the write lock is what tells of
        // another process holding the store: wait for it here, as the rollback journal did.
        code = exec("BEGIN IMMEDIATE; COMMIT;");
        if (code != SQLITE_OK) {
            return code;
        }
        code = check();
        if (code != SQLITE_OK) {
            return code;
        }
        code = exec("CREATE TABLE IF NOT EXISTS settings ("
                    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value TEXT NOT NULL)");
        if (code != SQLITE_OK) {
            return code;
        }
        return load();
    }

    int exec(const char* sql) {
        char* message = nullptr;
        const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        return code;
    }

    int check() {
        Statement statement(db, "PRAGMA quick_check");
        if (!statement.ok()) {
            return statement.result();
        }
        const int step = sqlite3_step(statement.get());
        if (step != SQLITE_ROW) {
            return step == SQLITE_DONE ? SQLITE_CORRUPT : step;
        }
        const auto* verdict =
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return verdict != nullptr && std::string(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }

    int load() {
        Statement statement(db, "SELECT key, type, value FROM settings");
        if (!statement.ok()) {
            // A table of another shape under our name: not a store of ours.
            return (statement.result() & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT
                                                               : statement.result();
        }
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const auto* key =
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            const int type = sqlite3_column_int(statement.get(), 1);
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 2));
            const int textBytes = sqlite3_column_bytes(statement.get(), 2);
            if (key == nullptr) {
                continue;
            }
            Entry entry;
            entry.kind = type >= 1 && type <= 5 ? static_cast<Kind>(type) : Kind::String;
            if (text != nullptr) {
                entry.text.assign(text, static_cast<std::size_t>(textBytes));
            }
            values[key] = std::move(entry);
        }
        return step == SQLITE_DONE ? SQLITE_OK : step;
    }

    /// A flush under way on a thread of its own: what it writes and, once joined, how it went.
    struct Background {
        std::thread thread;
        Changes writing;
        int code = SQLITE_OK;
        std::string message;
    };
    std::unique_ptr<Background> background;

    bool flush(const std::string& path) {
        finishBackground(path); // what it could not write is pending again
        if (pending.empty()) {
            return true;
        }
        if (db == nullptr) {
            logNotOpen(path);
            return false;
        }
        std::string message;
        if (commit(pending, message) != SQLITE_OK) {
            logFailure(path, message);
            return false;
        }
        pending.clear();
        return true;
    }

    bool startBackground(const std::string& path) {
        finishBackground(path); // one at a time, in order
        if (pending.empty()) {
            return true;
        }
        if (db == nullptr) {
            logNotOpen(path);
            return false;
        }
        auto job = std::make_unique<Background>();
        job->writing = std::move(pending);
        pending.clear();
        Background* running = job.get();
        try {
            job->thread = std::thread(
                [this, running] { running->code = commit(running->writing, running->message); });
        } catch (const std::system_error&) {
            // No thread to be had: write here and now.
            pending = std::move(job->writing);
            return flush(path);
        }
        background = std::move(job);
        return true;
    }

    bool finishBackground(const std::string& path) {
        if (!background) {
            return true;
        }
        background->thread.join();
        const std::unique_ptr<Background> done = std::move(background);
        if (done->code == SQLITE_OK) {
            return true;
        }
        // Keys set again meanwhile keep their newer value.
        for (auto& [key, entry] : done->writing) {
            pending.try_emplace(key, std::move(entry));
        }
        logFailure(path, done->message);
        return false;
    }

    void logNotOpen(const std::string& path) const {
        log("Stored settings: \"%s\" is not open; %zu change(s) are kept in memory only",
            path.c_str(), pending.size());
    }

    static void logFailure(const std::string& path, const std::string& message) {
        log("Stored settings: flush to \"%s\" failed (%s); the changes stay pending", path.c_str(),
            message.c_str());
    }

    /// Writes `changes` in one transaction; the error code, with SQLite's message.
    int commit(const Changes& changes, std::string& message) {
        int code = exec("BEGIN IMMEDIATE");
        if (code == SQLITE_OK) {
            code = writeChanges(changes);
        }
        if (code == SQLITE_OK) {
            code = exec("COMMIT");
        }
        if (code != SQLITE_OK) {
            message = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) {
                exec("ROLLBACK");
            }
        }
        return code;
    }

    int writeChanges(const Changes& changes) {
        Statement upsert(db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?, ?, ?)");
        Statement remove(db, "DELETE FROM settings WHERE key = ?");
        if (!upsert.ok()) {
            return upsert.result();
        }
        if (!remove.ok()) {
            return remove.result();
        }
        for (const auto& [key, entry] : changes) {
            sqlite3_stmt* statement = entry ? upsert.get() : remove.get();
            sqlite3_reset(statement);
            sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            if (entry) {
                sqlite3_bind_int(statement, 2, static_cast<int>(entry->kind));
                sqlite3_bind_text(statement, 3, entry->text.data(),
                                  static_cast<int>(entry->text.size()), SQLITE_TRANSIENT);
            }
            const int step = sqlite3_step(statement);
            if (step != SQLITE_DONE) {
                return step;
            }
        }
        return SQLITE_OK;
    }

    void set(const char* key, Kind kind, std::string text) {
        if (key == nullptr) {
            return;
        }
        const auto current = values.find(key);
        if (current != values.end() && current->second.kind == kind &&
            current->second.text == text && pending.find(key) == pending.end()) {
            return; // stored as it is: nothing to write
        }
        Entry entry{kind, std::move(text)};
        values[key] = entry;
        pending[key] = std::move(entry);
    }

    const Entry* find(const char* key) const {
        if (key == nullptr) {
            return nullptr;
        }
        const auto found = values.find(key);
        return found != values.end() ? &found->second : nullptr;
    }
};

namespace {

// Moves a damaged database (and its journal or write-ahead log) aside under a name that says
// when, keeping it for whoever wants to look at it. An empty journal or log, and the log's
// shared-memory index (rebuilt from the log), are removed.
void setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::string error;
    const std::optional<std::string> kept = FileUtils::moveAside(path, ".corrupt", &error);
    if (!kept) {
        log("Stored settings: cannot move the damaged \"%s\" aside (%s)", path.c_str(),
            error.c_str());
        return;
    }
    const std::string& aside = *kept;
    for (const char* suffix : {"-journal", "-wal"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored) && fs::file_size(path + suffix, ignored) > 0) {
            fs::rename(path + suffix, aside + suffix, ignored);
        } else {
            fs::remove(path + suffix, ignored);
        }
    }
    std::error_code ignored;
    fs::remove(path + "-shm", ignored);
    log("Stored settings: \"%s\" was damaged and has been moved to \"%s\"; starting with "
        "default settings",
        path.c_str(), aside.c_str());
}

} // namespace

UserDefault* UserDefault::sharedUserDefault() {
    if (g_shared == nullptr) {
        std::string directory = Platform::current().writableDirectory();
        if (!directory.empty() && directory.back() != '/') {
            directory += '/';
        }
        g_shared = new UserDefault(directory + kDatabaseName, kLockWaitMs, g_sharedDurability);
    }
    return g_shared;
}

void UserDefault::purgeSharedUserDefault() {
    delete g_shared;
    g_shared = nullptr;
}

void UserDefault::setSharedDurability(Durability durability) {
    g_sharedDurability = durability;
}

UserDefault::UserDefault(const std::string& databasePath, int lockWaitMs, Durability durability)
    : m_impl(new Impl), m_path(databasePath) {
    int code = m_impl->open(m_path, lockWaitMs, durability);
    if (code == SQLITE_OK) {
        return;
    }
    const std::string reason =
        m_impl->db != nullptr ? sqlite3_errmsg(m_impl->db) : sqlite3_errstr(code);
    if (m_impl->db != nullptr) {
        // Closing would copy the write-ahead log into the database and delete it: leave both
        // files as they are, for the next try or for the copy set aside.
        sqlite3_db_config(m_impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    m_impl->close();
    m_impl->values.clear();
    if (!isDamage(code)) {
        // Locked, unreadable or no space: the file may be fine, so leave it alone and run
        // on defaults without writing over it.
        log("Stored settings: cannot open \"%s\" (%s); using defaults, changes are not saved",
            m_path.c_str(), reason.c_str());
        return;
    }
    log("Stored settings: \"%s\" is not a readable settings database (%s)", m_path.c_str(),
        reason.c_str());
    setAside(m_path);
    code = m_impl->open(m_path, lockWaitMs, durability);
    if (code != SQLITE_OK) {
        log("Stored settings: cannot create \"%s\" (%s); changes are not saved", m_path.c_str(),
            m_impl->db != nullptr ? sqlite3_errmsg(m_impl->db) : sqlite3_errstr(code));
        m_impl->close();
        m_impl->values.clear();
    }
}

UserDefault::~UserDefault() {
    flush();
    delete m_impl;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const Entry* entry = m_impl->find(key);
    if (entry == nullptr) {
        return defaultValue;
    }
    const std::string& text = entry->text;
    if (strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "yes") == 0) {
        return true;
    }
    if (strcasecmp(text.c_str(), "false") == 0 || strcasecmp(text.c_str(), "no") == 0) {
        return false;
    }
    const std::optional<double> number = leadingNumber(text);
    return number ? *number != 0.0 : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    const Entry* entry = m_impl->find(key);
    if (entry == nullptr) {
        return defaultValue;
    }
    if (entry->kind == Kind::Bool) {
        return entry->text == "true" ? 1 : 0;
    }
    const std::optional<double> number = leadingNumber(entry->text);
    if (!number) {
        return defaultValue;
    }
    // Whole part, clamped to the range (a stored real may be out of it).
    if (*number >= 2147483647.0) {
        return 2147483647;
    }
    if (*number <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int>(*number);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const Entry* entry = m_impl->find(key);
    if (entry == nullptr) {
        return defaultValue;
    }
    if (entry->kind == Kind::Bool) {
        return entry->text == "true" ? 1.0 : 0.0;
    }
    return leadingNumber(entry->text).value_or(defaultValue);
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    const Entry* entry = m_impl->find(key);
    return entry != nullptr ? entry->text : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    m_impl->set(key, Kind::Bool, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    m_impl->set(key, Kind::Integer, std::to_string(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    m_impl->set(key, Kind::Float, realText(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    m_impl->set(key, Kind::Double, realText(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    m_impl->set(key, Kind::String, value);
}

bool UserDefault::hasKey(const char* key) {
    return m_impl->find(key) != nullptr;
}

void UserDefault::deleteValueForKey(const char* key) {
    if (key == nullptr) {
        return;
    }
    if (m_impl->values.erase(key) == 0 && m_impl->pending.find(key) == m_impl->pending.end()) {
        return; // not stored: nothing to remove
    }
    m_impl->pending[key] = std::nullopt;
}

bool UserDefault::isOpen() const {
    return m_impl->db != nullptr;
}

bool UserDefault::flush() {
    return m_impl->flush(m_path);
}

bool UserDefault::flushInBackground() {
    return m_impl->startBackground(m_path);
}

bool UserDefault::waitForFlush() {
    return m_impl->finishBackground(m_path);
}

std::string UserDefault::dumpAsText() {
    std::string text;
    for (const auto& [key, entry] : m_impl->values) {
        text += escaped(key);
        text += " (";
        text += kindName(entry.kind);
        text += ") = ";
        text += escaped(entry.text);
        text += '\n';
    }
    return text;
}

std::vector<std::string> UserDefault::keys() {
    std::vector<std::string> names;
    names.reserve(m_impl->values.size());
    for (const auto& entry : m_impl->values) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace engine
