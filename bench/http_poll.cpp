// Main-thread cost of HTTP requests in flight: one scheduler step (what a frame runs) with N
// requests whose workers wait on a loopback server that accepts and never answers, so every
// step polls every request (one short locked read each) and nothing else changes. The baseline,
// measured in the same run, is the same step with no request in flight; "added_us" is the extra
// time per step and "per_request_ns" that divided by N. The goal: 100 requests add well under
// 0.1 ms to a frame.

#include "SHHttpRequest.h"

#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

/// Accepts connections into its backlog and never answers.
class SilentListener {
public:
    SilentListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 1024);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/stall";
    }
    ~SilentListener() { ::close(m_socket); }
    const std::string& url() const { return m_url; }

private:
    int m_socket = -1;
    std::string m_url;
};

class QuietDelegate : public SHSupports::SHHttpRequestDelegate {
public:
    void requestDidFailed(SHSupports::SHHttpRequest*) override {}
    void requestDidFinished(SHSupports::SHHttpRequest*) override {}
};

double g_baselineSeconds = 0;

void BM_SchedulerStepWithRequestsInFlight(benchmark::State& state) {
    const int requests = static_cast<int>(state.range(0));
    static engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    engine::Director::getInstance()->reset();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();

    SilentListener listener;
    QuietDelegate delegate;
    std::vector<engine::RefPtr<SHSupports::SHHttpRequest>> inFlight;
    for (int i = 0; i < requests; ++i) {
        engine::RefPtr<SHSupports::SHHttpRequest> request(
            SHSupports::SHHttpRequest::requestWithURL(listener.url(), &delegate));
        request->sendRequest();
        inFlight.push_back(request);
    }
    // Let the workers connect and settle into waiting for an answer.
    for (int i = 0; i < 30; ++i) {
        scheduler->update(1 / 60.0f);
        usleep(2000);
    }

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scheduler->update(1 / 60.0f);
    }
    const double perStep =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    if (requests == 0) {
        g_baselineSeconds = perStep;
    } else {
        state.counters["added_us"] = (perStep - g_baselineSeconds) * 1e6;
        state.counters["per_request_ns"] = (perStep - g_baselineSeconds) * 1e9 / requests;
    }

    for (const auto& request : inFlight) {
        request->setDelegate(nullptr);
        request->cancelRequest();
    }
    inFlight.clear();
    scheduler->update(1 / 60.0f); // the scheduler lets go of the polls
    engine::Director::getInstance()->reset();
}

} // namespace

BENCHMARK(BM_SchedulerStepWithRequestsInFlight)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
