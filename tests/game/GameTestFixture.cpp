/*
 * Backs the fixture's host seam with one recording host shared by all tests in the process: the
 * setters script what it reports, and the getters turn its call log into names, ids and texts.
 * Because that host outlives each test, installHost empties the log and resets two scripted
 * answers before it makes the host current; uninstallHost takes it out again but leaves the log in
 * place.
 */
#include "GameTestFixture.h"

#include "Host.h"
#include "RecordingHost.h"

#include <cstdlib>

namespace {

RecordingHost& host() {
    static RecordingHost instance;
    return instance;
}

} // namespace

RecordingHost& GameTest::recordingHost() {
    return host();
}

void GameTest::installHost() {
    host().clearCalls();
    host().setText("getDeviceName", "");
    host().setFlag("hasCachedInterstitial", false);
    Host::install(&host());
}

void GameTest::uninstallHost() {
    Host::install(nullptr);
}

void GameTest::setDeviceName(const std::string& name) {
    host().setText("getDeviceName", name);
}

void GameTest::setAppVersion(const std::string& version) {
    host().setText("getAppVersion", version);
}

void GameTest::setHasCachedInterstitial(bool cached) {
    host().setFlag("hasCachedInterstitial", cached);
}

std::vector<std::string> GameTest::hostCalls() const {
    std::vector<std::string> names;
    for (const RecordingHost::Call& call : host().calls()) {
        names.push_back(call.operation);
    }
    return names;
}

std::vector<GameTest::Notification> GameTest::plannedNotifications() const {
    std::vector<Notification> planned;
    for (const RecordingHost::Call& call : host().callsTo("setLocalNotification")) {
        // Recorded as (id, title, text, seconds).
        planned.push_back({std::atoi(call.arguments.at(0).c_str()),
                           std::atoi(call.arguments.at(3).c_str()), call.arguments.at(2)});
    }
    return planned;
}

std::vector<int> GameTest::cancelledNotifications() const {
    std::vector<int> ids;
    for (const RecordingHost::Call& call : host().callsTo("cancelLocalNotification")) {
        ids.push_back(std::atoi(call.arguments.at(0).c_str()));
    }
    return ids;
}

void GameTest::clearHostCalls() {
    host().clearCalls();
}
