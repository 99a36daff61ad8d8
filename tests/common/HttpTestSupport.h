#pragma once

// Driving HTTP requests from tests: frames of the engine's main loop until something happened,
// and a delegate that records what it heard and on which thread.

#include "SHHttpRequest.h"

#include "engine/Director.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

/// Runs frames until done() holds or `limitSeconds` of real time have gone by (a guard against
/// a hanging test, not a measurement). Returns done().
inline bool runFramesUntil(const std::function<bool()>& done, double limitSeconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(limitSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        engine::Director::getInstance()->mainLoop(1 / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Runs n frames.
inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->mainLoop(1 / 60.0f);
    }
}

/// Records every delegate call of requests.
class RecordingDelegate : public SHSupports::SHHttpRequestDelegate {
public:
    struct Call {
        std::string kind; // "finished", "failed" or "progress"
        int tag = 0;
        int errorCode = 0;
        std::string data;
        double progress = 0;
        bool onMainThread = false;
    };

    RecordingDelegate() : m_mainThread(std::this_thread::get_id()) {}

    void requestDidFailed(SHSupports::SHHttpRequest* request) override {
        record("failed", request);
    }
    void requestDidFinished(SHSupports::SHHttpRequest* request) override {
        record("finished", request);
    }
    void progressDidChanged(SHSupports::SHHttpRequest* request) override {
        record("progress", request);
    }

    /// Calls other than progress.
    std::vector<Call> outcomes() const {
        std::vector<Call> result;
        for (const Call& call : calls) {
            if (call.kind != "progress") {
                result.push_back(call);
            }
        }
        return result;
    }
    std::size_t outcomeCount() const { return outcomes().size(); }

    std::vector<Call> calls;
    std::function<void(SHSupports::SHHttpRequest*)> onCall;

private:
    void record(const char* kind, SHSupports::SHHttpRequest* request) {
        Call call;
        call.kind = kind;
        call.tag = request->getTag();
        call.errorCode = request->getResponse().errorCode;
        call.data = request->getResponse().data;
        call.progress = request->getResponse().progress;
        call.onMainThread = std::this_thread::get_id() == m_mainThread;
        calls.push_back(call);
        if (onCall) {
            onCall(request);
        }
    }

    std::thread::id m_mainThread;
};

} // namespace httptest
