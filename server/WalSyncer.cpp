#include "WalSyncer.h"

#include "Database.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

std::shared_ptr<WalSyncer> WalSyncer::forDatabase(const std::string& path) {
    static std::mutex tableMutex;
    static std::map<std::string, std::weak_ptr<WalSyncer>> syncers;
    std::lock_guard lock(tableMutex);
    std::shared_ptr<WalSyncer> syncer = syncers[path].lock();
    if (!syncer) {
        syncer = std::make_shared<WalSyncer>(path + "-wal");
        syncers[path] = syncer;
    }
    return syncer;
}

WalSyncer::~WalSyncer() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool WalSyncer::syncFile() {
    // The log keeps its inode while connections are open; should it have been replaced, the
    // new one is opened (fsync reaches a file's data through any descriptor of it).
    struct stat onDisk {};
    struct stat opened {};
    if (m_fd >= 0 && (::stat(m_walPath.c_str(), &onDisk) != 0 || ::fstat(m_fd, &opened) != 0 ||
                      onDisk.st_ino != opened.st_ino || onDisk.st_dev != opened.st_dev)) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        m_fd = ::open(m_walPath.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            // No log yet: nothing was written through it.
            return errno == ENOENT;
        }
    }
    return ::fdatasync(m_fd) == 0;
}

void WalSyncer::sync() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = ++m_requested;
    while (m_completed < ticket) {
        if (m_syncing) {
            m_done.wait(lock);
            continue;
        }
        // This writer leads: one sync covers every commit requested so far.
        m_syncing = true;
        const std::uint64_t covered = m_requested;
        lock.unlock();
        const bool ok = syncFile();
        lock.lock();
        m_syncing = false;
        m_completed = covered;
        if (!ok) {
            m_failedUpTo = covered;
        }
        m_done.notify_all();
    }
    if (ticket <= m_failedUpTo) {
        throw DatabaseError("cannot sync the SQLite write-ahead log " + m_walPath);
    }
}

} // namespace server
