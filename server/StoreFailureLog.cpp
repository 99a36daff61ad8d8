/*
 * Writes store failures to standard error, sharing one mutex, last-line time and counter across
 * all threads; failures within a second of the last line are only counted, and the next line
 * written reports that count.
 */
#include "StoreFailureLog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace server {

void StoreFailureLog::report(const std::string& path, const std::string& message) {
    static std::mutex mutex;
    static std::chrono::steady_clock::time_point lastLine;
    static long suppressed = 0;
    std::lock_guard lock(mutex);
    auto now = std::chrono::steady_clock::now();
    // A zero time point means nothing was written yet, so the first failure is always printed.
    if (lastLine.time_since_epoch().count() != 0 && now - lastLine < std::chrono::seconds(1)) {
        ++suppressed;
        return;
    }
    lastLine = now;
    std::string oneLine = message;
    for (char& c : oneLine) {
        if (c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    if (suppressed > 0) {
        std::fprintf(stderr,
                     "velorak-server: store failure on %s: %s (and %ld more since the "
                     "last line)\n",
                     path.c_str(), oneLine.c_str(), suppressed);
    } else {
        std::fprintf(stderr, "velorak-server: store failure on %s: %s\n", path.c_str(),
                     oneLine.c_str());
    }
    suppressed = 0;
}

} // namespace server
