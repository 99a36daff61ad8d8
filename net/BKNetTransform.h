#pragma once

#include "BKDataSend.h"
#include "SHHttpRequest.h"

#include "engine/Ref.h"

#include <cstddef>
#include <map>
#include <string>

/// Carries the requests of one server area: at most one request per slot (operation) in flight,
/// the newest call for a slot replacing the older one, which then reports nothing; requests
/// that need a logged-in player held back until "NOTIFICATION_LOGGED_IN"; and each HTTP outcome
/// turned into an answer record for the area's delegate (subclasses). Destroying a transport
/// cancels everything it holds, so no answer can reach a delegate that has gone.
class BKNetTransform : public engine::Ref, public SHSupports::SHHttpRequestDelegate {
public:
    /// Puts request in slot (retained), replacing nothing: call `cancelRequest(slot)` first.
    void addRequest(int slot, SHSupports::SHHttpRequest* request);
    /// Drops the slot's request without cancelling it.
    void removeRequest(int slot);
    /// Silences, cancels and drops the slot's request, if any.
    void cancelRequest(int slot);
    /// `cancelRequest` for every slot.
    void cancelAllRequests();
    /// Sends every held request that has not been sent yet.
    void sendAllRequests();
    /// Starts observing "NOTIFICATION_LOGGED_IN" (once).
    void registerLoggedInNotification();
    void unRegisterLoggedInNotification();
    /// A login has ended (successfully or not): the held requests go out.
    void didReceiveLoggedInNotification(engine::Ref* object);

    void requestDidFailed(SHSupports::SHHttpRequest* request) override;
    void requestDidFinished(SHSupports::SHHttpRequest* request) override;

    /// The request in slot, or null.
    SHSupports::SHHttpRequest* getRequest(int slot) const;
    /// Number of requests held.
    std::size_t getRequestCount() const { return m_requests.size(); }
    /// True while the request in slot waits for a login.
    bool isRequestQueued(int slot) const;

protected:
    BKNetTransform() = default;
    ~BKNetTransform() override;

    /// The common sending steps: replace the slot's request, build the POST (cached for
    /// cacheSeconds when positive), hold it, and send it now or, when waitsForLogin and the
    /// player is not logged in, after the login that this starts.
    void startRequest(int slot, const char* path, const BKDataSend& send, const std::string& body,
                      bool waitsForLogin, double cacheSeconds = 0);
    /// True when the area's delegate is set.
    virtual bool hasDelegate() const = 0;
    /// Reports the outcome of slot's request to the delegate: parsed on success, a record with
    /// its defaults (status 0) on failure.
    virtual void didAnswer(int slot, SHSupports::SHHttpRequest* request, bool succeeded) = 0;

private:
    struct Entry {
        engine::RefPtr<SHSupports::SHHttpRequest> request;
        bool sent = false;
    };

    void answer(SHSupports::SHHttpRequest* request, bool succeeded);

    std::map<int, Entry> m_requests;
    bool m_observingLogin = false;
};
