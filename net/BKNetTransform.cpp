/*
 * Runs requests through a map keyed by slot, from start to a single report. startRequest empties
 * the slot, builds the request, and either sends it or leaves it marked unsent until the login
 * notification makes sendAllRequests run. Both HTTP outcomes come to answer, which checks the
 * request against the slot's current one, drops the entry and hands over to the subclass's
 * didAnswer. Requests must be marked as sent before they go out, because a failure can come back
 * during the send itself.
 */
#include "BKNetTransform.h"

#include "BKDataShare.h"
#include "BKNetWrapper.h"

#include "engine/NotificationCenter.h"

#include <vector>

using SHSupports::SHHttpRequest;

BKNetTransform::~BKNetTransform() {
    cancelAllRequests();
    unRegisterLoggedInNotification();
}

void BKNetTransform::addRequest(int slot, SHHttpRequest* request) {
    if (request == nullptr) {
        return;
    }
    m_requests[slot] = Entry{engine::RefPtr<SHHttpRequest>(request), false};
}

void BKNetTransform::removeRequest(int slot) {
    m_requests.erase(slot);
}

void BKNetTransform::cancelRequest(int slot) {
    auto it = m_requests.find(slot);
    if (it == m_requests.end()) {
        return;
    }
    // This reference keeps the request alive once the map's own is erased. With the entry gone and
    // the delegate cleared before the cancel, nothing the cancel sets off can be reported.
    const engine::RefPtr<SHHttpRequest> request = it->second.request;
    m_requests.erase(it);
    request->setDelegate(nullptr);
    request->cancelRequest();
}

void BKNetTransform::cancelAllRequests() {
    // Each pass erases the entry it cancels, so the loop starts again from begin() rather than
    // holding an iterator.
    while (!m_requests.empty()) {
        cancelRequest(m_requests.begin()->first);
    }
}

void BKNetTransform::sendAllRequests() {
    // Sending may report a failure at once, which removes entries: send from a copy.
    std::vector<engine::RefPtr<SHHttpRequest>> waiting;
    for (auto& [slot, entry] : m_requests) {
        if (!entry.sent) {
            entry.sent = true;
            waiting.push_back(entry.request);
        }
    }
    for (const engine::RefPtr<SHHttpRequest>& request : waiting) {
        request->sendRequest();
    }
}

void BKNetTransform::registerLoggedInNotification() {
    if (m_observingLogin) {
        return;
    }
    m_observingLogin = true;
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&BKNetTransform::didReceiveLoggedInNotification),
        BKDataShare::kNotificationLoggedIn);
}

void BKNetTransform::unRegisterLoggedInNotification() {
    if (!m_observingLogin) {
        return;
    }
    m_observingLogin = false;
    engine::NotificationCenter::getInstance()->removeObserver(this,
                                                              BKDataShare::kNotificationLoggedIn);
}

void BKNetTransform::didReceiveLoggedInNotification(engine::Ref* /*object*/) {
    sendAllRequests();
}

SHHttpRequest* BKNetTransform::getRequest(int slot) const {
    auto it = m_requests.find(slot);
    return it == m_requests.end() ? nullptr : it->second.request.get();
}

bool BKNetTransform::isRequestQueued(int slot) const {
    auto it = m_requests.find(slot);
    return it != m_requests.end() && !it->second.sent;
}

void BKNetTransform::startRequest(int slot, const char* path, const BKDataSend& send,
                                  const std::string& body, bool waitsForLogin,
                                  double cacheSeconds) {
    // The older request goes even when no delegate is set and nothing new will be sent.
    cancelRequest(slot);
    if (!hasDelegate()) {
        return;
    }
    SHHttpRequest* request = BKNetWrapper::createPostRequest(path, send, body, this, slot);
    if (request == nullptr) {
        return;
    }
    if (cacheSeconds > 0) {
        request->setIsCacheResult(true);
        request->setExpiredSeconds(cacheSeconds);
    }
    addRequest(slot, request);
    if (!waitsForLogin || !BKDataShare::isNeedLogin()) {
        // Marked before sending: if the send fails at once, answer erases the entry, and writing
        // through m_requests[slot] afterwards would create an empty one.
        m_requests[slot].sent = true;
        request->sendRequest();
        return;
    }
    // Observing starts before the login, so a login that ends at once still releases the held
    // request.
    registerLoggedInNotification();
    // Does nothing while a login is already in flight; the notification comes either way.
    BKDataShare::shareData()->login();
}

void BKNetTransform::requestDidFailed(SHHttpRequest* request) {
    answer(request, false);
}

void BKNetTransform::requestDidFinished(SHHttpRequest* request) {
    answer(request, true);
}

void BKNetTransform::answer(SHHttpRequest* request, bool succeeded) {
    // Erasing the entry below drops the map's reference, while didAnswer still reads the response.
    const engine::RefPtr<SHHttpRequest> keepAlive(request);
    const int slot = request->getTag();
    auto it = m_requests.find(slot);
    // Only the slot's current request speaks; one it replaced has been silenced already.
    if (it == m_requests.end() || it->second.request.get() != request) {
        return;
    }
    // The slot is freed before the delegate is told, so the delegate can start a new request in
    // the same slot from its callback without cancelling this one or losing the new entry.
    m_requests.erase(it);
    if (hasDelegate()) {
        didAnswer(slot, request, succeeded);
    }
}
