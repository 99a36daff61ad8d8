#pragma once

namespace SHSupports {

class SHHttpRequest;

/// Receives the outcome of an `SHHttpRequest`, always on the engine's main thread: any number of
/// `progressDidChanged` calls, then exactly one of `requestDidFinished` / `requestDidFailed`
/// (none after the request was cancelled). The delegate reads the tag, the URL, the save path
/// and the response record from the request.
class SHHttpRequestDelegate {
public:
    virtual ~SHHttpRequestDelegate() = default;
    /// The transfer failed, the worker could not start, or a cached or local copy was empty.
    virtual void requestDidFailed(SHHttpRequest* request) = 0;
    /// The transfer ended without a transport error (whatever the HTTP status), or a cached or
    /// local copy arrived; the body is in the response data (or in the save file).
    virtual void requestDidFinished(SHHttpRequest* request) = 0;
    /// The response progress (0.0–1.0) changed since the last call.
    virtual void progressDidChanged(SHHttpRequest* /*request*/) {}
};

} // namespace SHSupports
