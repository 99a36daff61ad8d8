/*
 * Keeps planned notifications in memory and mirrors them in a JSON file. schedule, cancel and
 * takeDue change m_pending and then have save write the whole list, so load has to run before
 * them: a change made earlier would overwrite the plans still in the file. An id stands for at
 * most one plan.
 */
#include "NotificationStore.h"

#include "SHJson.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

constexpr const char* kKeyNotifications = "notifications";
constexpr const char* kKeyId = "id";
constexpr const char* kKeyTitle = "title";
constexpr const char* kKeyText = "text";
constexpr const char* kKeyDue = "due";

} // namespace

NotificationStore::NotificationStore(std::string filePath) : m_filePath(std::move(filePath)) {}

void NotificationStore::load() {
    // Cleared first, so a missing or broken file leaves an empty list rather than old plans.
    m_pending.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(m_filePath)) {
        return;
    }
    const std::optional<std::string> text = files->getStringFromFile(m_filePath);
    std::string error;
    const std::optional<Json::Value> root =
        text ? SHSupports::SHJson::parse(*text, &error) : std::nullopt;
    // The list may refer into root, so root has to outlive the loop below.
    const Json::Value& list =
        root ? SHSupports::SHJson::member(*root, kKeyNotifications) : Json::Value::nullSingleton();
    if (!root || !list.isArray()) {
        // Keep the file for whoever wants to look at it; the next save starts a new one.
        // Each file kept under a name of its own: a second broken file never replaces the
        // first one kept.
        std::string whyNotMoved;
        const std::optional<std::string> aside =
            engine::FileUtils::moveAside(m_filePath, kBrokenTag, &whyNotMoved);
        // The error text is empty when the JSON parsed but held no list. The strings joined in the
        // arguments live until the call ends, so their c_str() stays valid.
        engine::log("notifications: %s is not a notification list (%s); %s", m_filePath.c_str(),
                    text ? (error.empty() ? "no list in it" : error.c_str()) : "unreadable",
                    aside ? ("moved it to " + *aside).c_str()
                          : ("left it in place: " + whyNotMoved).c_str());
        return;
    }
    for (const Json::Value& entry : list) {
        // isObject has to come first, as jsoncpp does not allow looking up a name in a number or
        // an array. The title is not checked, so it alone does not cost an entry its place.
        if (!entry.isObject() || !entry[kKeyId].isIntegral() || !entry[kKeyDue].isNumeric() ||
            !entry[kKeyText].isString()) {
            engine::log("notifications: left out an entry of %s that makes no sense",
                        m_filePath.c_str());
            continue;
        }
        Notification notification;
        notification.id = SHSupports::SHJson::asInt(entry[kKeyId]);
        notification.title = SHSupports::SHJson::asString(entry[kKeyTitle]);
        notification.text = entry[kKeyText].asString();
        notification.dueTime = SHSupports::SHJson::asInt64(entry[kKeyDue]);
        // A file edited by hand may repeat an id: the later entry wins, as a later plan would.
        std::erase_if(m_pending, [&](const Notification& n) { return n.id == notification.id; });
        m_pending.push_back(std::move(notification));
    }
}

void NotificationStore::schedule(int id, const std::string& title, const std::string& text,
                                 std::int64_t dueTime) {
    std::erase_if(m_pending, [id](const Notification& n) { return n.id == id; });
    m_pending.push_back({id, title, text, dueTime});
    save();
}

// An unknown id returns false without touching the file.
bool NotificationStore::cancel(int id) {
    const std::size_t removed =
        std::erase_if(m_pending, [id](const Notification& n) { return n.id == id; });
    if (removed == 0) {
        return false;
    }
    save();
    return true;
}

// A plan due exactly now is taken. With now = 100 and plans due at 100, 40 and 150, the result is
// 40, 100, and 150 stays. The stable sort keeps plans with the same due time in list order.
std::vector<NotificationStore::Notification> NotificationStore::takeDue(std::int64_t now) {
    std::vector<Notification> due;
    std::vector<Notification> later;
    for (Notification& notification : m_pending) {
        (notification.dueTime <= now ? due : later).push_back(std::move(notification));
    }
    m_pending = std::move(later);
    if (!due.empty()) {
        std::stable_sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) {
            return a.dueTime < b.dueTime;
        });
        // Saved before the caller gets them, so a restart does not bring them up again.
        save();
    }
    return due;
}

void NotificationStore::save() {
    // The explicit array type matters when nothing is pending: it writes an empty array, where a
    // default value would write null, which load takes for a broken file.
    Json::Value list(Json::arrayValue);
    for (const Notification& notification : m_pending) {
        Json::Value entry(Json::objectValue);
        entry[kKeyId] = notification.id;
        entry[kKeyTitle] = notification.title;
        entry[kKeyText] = notification.text;
        entry[kKeyDue] = Json::Int64(notification.dueTime);
        list.append(std::move(entry));
    }
    Json::Value root(Json::objectValue);
    root[kKeyNotifications] = std::move(list);
    // After a failed write m_pending is still complete, and the next change writes all of it
    // again.
    if (!engine::FileUtils::getInstance()->writeStringToFile(SHSupports::SHJson::styledString(root),
                                                             m_filePath, true)) {
        engine::log("notifications: could not write %s; the plans hold until the game quits",
                    m_filePath.c_str());
    }
}
