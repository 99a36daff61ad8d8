/*
 * Runs HTTP requests from sending to outcome, mostly against servers on the loopback interface,
 * and records what their delegates hear. Transfers run on worker threads, but delegates are called
 * from the main thread while frames run, so nearly every test sends, pumps frames until something
 * is heard, and then pumps a few more to catch a second call. Cached answers, saved files and
 * bundle resources live in a directory of the test's own, shared by the cache manager and the
 * resource root. The later tests cover cancelling, releasing and tearing down while workers are
 * busy, and end with a TLS server whose certificate is not trusted.
 */
#include "SHHttpRequest.h"
#include "SHCacheManager.h"

#include "../common/HttpTestSupport.h"
#include "../common/LoopbackServer.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using httptest::RecordingDelegate;
using httptest::runFrames;
using httptest::runFramesUntil;
using SHSupports::SHCacheManager;
using SHSupports::SHHttpRequest;

namespace {

class SHHttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        // Cached files get their times from the real file system, while their age is measured on
        // the platform's clock. The two agree only if that clock starts at the real time.
        m_platform.setNow(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        m_directory = m_platform.writableDirectory();
        SHCacheManager::shareManager()->setCachePath(m_directory);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The resource root belongs to a shared object, so the old value is kept for the teardown
        // to put back.
        m_oldResourceRoot = files->getResourceRoot();
        std::filesystem::create_directories(m_directory + "res");
        files->setResourceRoot(m_directory + "res/");
    }
    void TearDown() override {
        // Let every scheduled poll and once-callback run out before the next test.
        runFrames(3);
        engine::FileUtils::getInstance()->setResourceRoot(m_oldResourceRoot);
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    /// A request held by the test (not left to the autorelease pool).
    engine::RefPtr<SHHttpRequest> request(const std::string& url,
                                          SHSupports::SHHttpRequestDelegate* delegate) {
        return engine::RefPtr<SHHttpRequest>(SHHttpRequest::requestWithURL(url, delegate));
    }

    /// Sends and runs frames until the delegate heard an outcome; then a few more frames, so a
    /// second outcome would show.
    static void sendAndWait(SHHttpRequest* request, RecordingDelegate& delegate) {
        // The assertion below returns from this helper alone and not from the calling test.
        // Callers therefore check the number of outcomes themselves before they index into them.
        request->sendRequest();
        ASSERT_TRUE(runFramesUntil([&] { return delegate.outcomeCount() > 0; }));
        runFrames(5);
    }

    // A file that does not exist reads as an empty string, which the save-file test relies on for
    // a path that cannot be opened.
    static std::string fileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static void setModifiedAgo(const std::string& path, double secondsAgo) {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        timespec times[2];
        // The fraction is cut off, so the file can be up to a second older than asked: 599 gives
        // an age from 599 to just under 600, still within a limit of 600.
        times[0].tv_sec = static_cast<time_t>(now - secondsAgo);
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    engine::NullPlatform m_platform;
    std::string m_directory;
    std::string m_oldResourceRoot;
};

struct OutcomeCase {
    const char* name;
    loopback::Answer answer;
    bool finished;
    int errorCode;
    // Null means that the delegate must get the answer's body unchanged; other values are spelled
    // out, as for the body that is cut short.
    const char* data;
};

// Every way a server can answer, on real loopback HTTP: exactly one outcome, on the main thread.
TEST_F(SHHttpRequestTest, EachServerOutcomeReachesTheDelegateOnceOnTheMainThread) {
    loopback::Server server;
    // Only a part of this body is sent before the server closes. The expected data is that part,
    // and the outcome is still a failure.
    const std::string half = std::string(400, 'h');
    const OutcomeCase cases[] = {
        {"answers", {200, "{\"RESULT\":{\"STATUS\":1}}"}, true, 0, "{\"RESULT\":{\"STATUS\":1}}"},
        {"answers slowly", {200, std::string(4000, 's'), 100, 4, 60}, true, 0, nullptr},
        {"answers 500 with a body", {500, "server trouble"}, true, 0, "server trouble"},
        {"answers garbage", {200, "\x01\xff<html>not json"}, true, 0, "\x01\xff<html>not json"},
        {"answers an empty body", {200, ""}, true, 0, ""},
        // What arrived stays readable; the failure says it is not the whole body.
        {"half a body, then closes",
         {200, half, 0, 0, 0, 100},
         false,
         CURLE_PARTIAL_FILE,
         "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh"
         "hhhhhhhhhhh"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the array is the case's index, so each case is answered
        // on a path of its own, /0, /1 and so on.
        const std::string path = std::string("/") + std::to_string(&c - cases);
        server.setAnswer(path, c.answer);
        RecordingDelegate delegate;
        auto r = request(server.url() + path, &delegate);
        r->setTag(7);
        sendAndWait(r.get(), delegate);
        const auto outcomes = delegate.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.finished ? "finished" : "failed");
        EXPECT_EQ(outcomes[0].errorCode, c.errorCode);
        EXPECT_EQ(outcomes[0].tag, 7);
        // An HTTP status such as 500 is still a finished transfer. Whether the content is any good
        // is left to the delegate.
        EXPECT_EQ(outcomes[0].data, c.data != nullptr ? std::string(c.data) : c.answer.body);
        // Checks every recorded call, so progress reports are held to the main thread as well as
        // the outcome.
        for (const auto& call : delegate.calls) {
            EXPECT_TRUE(call.onMainThread) << call.kind;
        }
        // A finished outcome must not arrive while its worker still runs. For a failed one this is
        // left open.
        EXPECT_FALSE(r->isWorkerRunning() && outcomes[0].kind == "finished");
    }
}

TEST_F(SHHttpRequestTest, StalledAndRefusingServersFailWithinTheirLimits) {
    // Accepts connections without ever answering, so nothing but the request's own time limit can
    // end that transfer.
    loopback::SilentServer silent;
    struct Case {
        const char* name;
        std::string url;
        int errorCode;
    } cases[] = {
        {"accepts and never answers", silent.url() + "/login", CURLE_OPERATION_TIMEDOUT},
        {"refuses connections", loopback::refusingUrl() + "/login", CURLE_COULDNT_CONNECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        auto r = request(c.url, &delegate);
        r->setIsPostMethod(true);
        r->setPostData("a=1");
        // One second for each limit keeps the silent case short. The refused connection fails on
        // its own, with a different code.
        r->setConnectTimeout(1);
        r->setTimeout(1);
        sendAndWait(r.get(), delegate);
        const auto outcomes = delegate.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, "failed");
        EXPECT_EQ(outcomes[0].errorCode, c.errorCode);
        EXPECT_TRUE(outcomes[0].onMainThread);
    }
}

TEST_F(SHHttpRequestTest, ProgressRisesToOneBeforeTheAnswer) {
    loopback::Server server;
    server.setAnswer("/slow", {200, std::string(40000, 'p'), 0, 4, 80});
    RecordingDelegate delegate;
    auto r = request(server.url() + "/slow", &delegate);
    sendAndWait(r.get(), delegate);
    std::vector<double> progress;
    for (const auto& call : delegate.calls) {
        if (call.kind == "progress") {
            progress.push_back(call.progress);
        }
    }
    ASSERT_FALSE(progress.empty());
    // Equal neighbours are allowed, since two reports may see the same count; a step back is not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The last report has to be exactly 1, and the last call of all is the outcome, so a progress
    // bar is full before the answer is handled.
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(delegate.calls.back().kind, "finished");
}

TEST_F(SHHttpRequestTest, ProgressComesFromDownloadCountersThenUploadCounters) {
    // The rows build on each other: 50 of 200 downloaded gives 0.25 even though the upload is
    // complete, 40 of 100 uploaded gives 0.4, and with both totals at zero there is nothing to
    // divide by, so the 0.4 stays.
    struct Case {
        curl_off_t downloadTotal, downloadNow, uploadTotal, uploadNow;
        double expected;
    } cases[] = {
        {200, 50, 100, 100, 0.25}, // download size known: download counters
        {0, 0, 100, 40, 0.4},      // no download size: upload counters
        {0, 0, 0, 0, 0.4},         // neither: unchanged
    };
    RecordingDelegate delegate;
    // Never sent: the test calls the transfer callback and the main-thread step by hand, so
    // nothing connects to this address.
    auto r = request("http://127.0.0.1:1/", &delegate);
    for (const Case& c : cases) {
        // Stands in for libcurl's progress callback, where a return of 0 lets the transfer go on
        // and any other value aborts it.
        EXPECT_EQ(SHHttpRequest::progress(r.get(), c.downloadTotal, c.downloadNow, c.uploadTotal,
                                          c.uploadNow),
                  0);
        // The counters show up in the response once this step has run; here it is called directly
        // instead of by the scheduler.
        r->responseSchedule(0);
        EXPECT_DOUBLE_EQ(r->getResponse().progress, c.expected);
    }
    r->cancelRequest();
    EXPECT_NE(SHHttpRequest::progress(r.get(), 0, 0, 0, 0), 0); // a cancelled transfer aborts
}

TEST_F(SHHttpRequestTest, PostWithABodyIsAPostAndWithoutOneAGet) {
    loopback::Server server;
    server.setAnswer("/form", 200, "ok");
    struct Case {
        bool post;
        const char* data;
        const char* method;
    } cases[] = {{true, "a=1&b=2", "POST"}, {true, "", "GET"}, {false, "a=1", "GET"}};
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        auto r = request(server.url() + "/form", &delegate);
        r->setIsPostMethod(c.post);
        r->setPostData(c.data);
        sendAndWait(r.get(), delegate);
    }
    const auto received = server.received();
    ASSERT_EQ(received.size(), 3u);
    // Each request is waited for before the next is sent, so the server's list has the same order
    // as the cases.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].method, cases[i].method);
    }
    EXPECT_EQ(received[0].body, "a=1&b=2");
}

TEST_F(SHHttpRequestTest, WithoutADelegateANetworkRequestIsNeverStarted) {
    loopback::Server server;
    server.setAnswer("/x", 200, "ok");
    auto r = request(server.url() + "/x", nullptr);
    r->sendRequest();
    EXPECT_FALSE(r->isWorkerRunning());
    // Gives a request that was wrongly started the time to reach the server before its count is
    // read.
    runFrames(30);
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(SHHttpRequestTest, BundleUrlsReadResourcesOnTheNextFrameWithoutAThread) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before any request reads it.
    std::ofstream(m_directory + "res/answer.json") << "{\"local\":true}";
    std::ofstream(m_directory + "res/empty.json");
    struct Case {
        const char* url;
        const char* kind;
        const char* data;
    } cases[] = {
        {"bundle://answer.json", "finished", "{\"local\":true}"},
        {"bundle://missing.json", "failed", ""},
        {"bundle://empty.json", "failed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingDelegate delegate;
        auto r = request(c.url, &delegate);
        r->sendRequest();
        EXPECT_FALSE(r->isWorkerRunning());
        EXPECT_TRUE(delegate.calls.empty()); // never inside sendRequest
        // The outcome comes from the scheduler rather than from a worker, so two frames are enough
        // and there is nothing to wait for.
        runFrames(2);
        const auto outcomes = delegate.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.kind);
        EXPECT_EQ(outcomes[0].data, c.data);
    }
    EXPECT_TRUE(SHHttpRequest::isLocalNetworkUrl("bundle://a"));
    EXPECT_FALSE(SHHttpRequest::isLocalNetworkUrl("bundle:/"));
    EXPECT_EQ(SHHttpRequest::localNetworkFile("bundle://dir/a.json"), "dir/a.json");
}

TEST_F(SHHttpRequestTest, AYoungCachedCopyAnswersAndAnOldOneIsFetchedAndRewritten) {
    loopback::Server server;
    server.setAnswer("/rank", 200, "fresh");
    // The limit works out at 600 seconds, so 599 is answered from disk and 601 goes to the server.
    // The empty copy is young enough to be used but holds no data, so the request fails without a
    // transfer.
    struct Case {
        const char* name;
        double ageSeconds;
        const char* cached;
        const char* kind;
        const char* data;
        std::size_t transfers;
    } cases[] = {
        {"young copy", 599, "cached", "finished", "cached", 0},
        {"old copy", 601, "cached", "finished", "fresh", 1},
        {"young empty copy", 10, "", "failed", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        auto r = request(server.url() + "/rank", &delegate);
        r->setIsPostMethod(true);
        // The body is part of the cache key, so a different page value gives each case a cached
        // file of its own.
        r->setPostData(std::string("page=") + c.name);
        r->setIsCacheResult(true);
        r->setExpiredSeconds(600.9); // whole seconds count
        SHCacheManager* cache = SHCacheManager::shareManager();
        // Write first and set the age afterwards, as writing gives the file a new modification
        // time.
        ASSERT_TRUE(cache->writeDataForKey(r->requestCacheKey(), std::string(c.cached), false));
        setModifiedAgo(cache->fullFilePathForURL(r->requestCacheKey()), c.ageSeconds);
        // The server counts across all cases, so each case looks at the difference.
        const std::size_t before = server.receivedCount();
        sendAndWait(r.get(), delegate);
        const auto outcomes = delegate.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.kind);
        EXPECT_EQ(outcomes[0].data, c.data);
        EXPECT_EQ(server.receivedCount() - before, c.transfers);
        if (c.transfers > 0) {
            // After the transfer the file must be new as well as changed. The old copy was 601
            // seconds old and would fail a limit of 5.
            EXPECT_FALSE(cache->isDataExpiredForKey(r->requestCacheKey(), 5));
            std::string stored;
            cache->getDataForKey(r->requestCacheKey(), stored, false);
            EXPECT_EQ(stored, "fresh");
        }
    }
}

TEST_F(SHHttpRequestTest, AnEmptyAnswerFinishesAndCachesNothing) {
    loopback::Server server;
    server.setAnswer("/empty", 200, "");
    RecordingDelegate delegate;
    auto r = request(server.url() + "/empty", &delegate);
    r->setIsCacheResult(true);
    r->setExpiredSeconds(600);
    sendAndWait(r.get(), delegate);
    ASSERT_EQ(delegate.outcomeCount(), 1u);
    EXPECT_EQ(delegate.outcomes()[0].kind, "finished");
    // Storing the empty body would harm the next request: a young empty copy is answered as a
    // failure, as the test before this one shows.
    EXPECT_FALSE(SHCacheManager::shareManager()->isDataExistForKey(r->requestCacheKey()));
}

TEST_F(SHHttpRequestTest, TheCacheKeyIsTheUrlFollowedByTheBody) {
    auto r = request("http://h/p", nullptr);
    EXPECT_EQ(r->requestCacheKey(), SHCacheManager::keyForURL("http://h/p"));
    // The POST flag is not set here, and the body still enters the key. It is joined to the URL
    // without a separator before the digest is taken.
    r->setPostData("a=1");
    EXPECT_EQ(r->requestCacheKey(), SHCacheManager::keyForURL("http://h/pa=1"));
}

TEST_F(SHHttpRequestTest, SaveFilesAppearOnlyWhenTheWholeBodyArrived) {
    loopback::Server server;
    const std::string body(5000, 'b');
    server.setAnswer("/file", 200, body);
    server.setAnswer("/half", {200, body, 0, 0, 0, 1000});
    const std::string saved = m_directory + "download.bin";
    // The order matters: the first row leaves a complete file, and the second, cut off after part
    // of the body, must leave that file untouched. The third uses a path the server answers in
    // full, so its failure comes from the save path alone.
    struct Case {
        const char* name;
        const char* path;
        std::string savePath;
        const char* kind;
        int errorCode;
        std::string fileAfter;
    } cases[] = {
        {"whole body", "/file", saved, "finished", 0, body},
        {"half a body keeps the earlier file", "/half", saved, "failed", CURLE_PARTIAL_FILE, body},
        {"save file cannot be opened", "/file", m_directory + "no/such/dir/f", "failed",
         SHHttpRequest::kErrorSaveFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        auto r = request(server.url() + c.path, &delegate);
        r->setFileSavePath(c.savePath);
        sendAndWait(r.get(), delegate);
        const auto outcomes = delegate.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.kind);
        EXPECT_EQ(outcomes[0].errorCode, c.errorCode);
        EXPECT_EQ(outcomes[0].data, ""); // the body went to the file
        EXPECT_EQ(fileText(c.savePath), c.fileAfter);
        // The body is collected under this name first. Neither success nor failure may leave it
        // behind.
        EXPECT_FALSE(std::filesystem::exists(c.savePath + ".part"));
    }
}

TEST_F(SHHttpRequestTest, ACancelledTransferReportsNothingAndLeavesNoFile) {
    loopback::Server server;
    server.setAnswer("/slow", {200, std::string(20000, 'c'), 0, 10, 100});
    // The two ways of collecting a body are cleaned up differently, so the cancel is tried with
    // each.
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "to a file" : "to memory");
        RecordingDelegate delegate;
        auto r = request(server.url() + "/slow", &delegate);
        const std::string saved = m_directory + "cancelled.bin";
        if (toFile) {
            r->setFileSavePath(saved);
        }
        r->sendRequest();
        // Waiting until the server has the request makes sure that the cancel hits a running
        // transfer and not one that has yet to start.
        ASSERT_TRUE(runFramesUntil([&] { return server.receivedCount() > 0; }));
        r->cancelRequest();
        EXPECT_TRUE(r->isCancelled());
        // The worker winds down by itself; nothing reaches the delegate meanwhile.
        ASSERT_TRUE(runFramesUntil([&] { return !r->isWorkerRunning(); }));
        runFrames(5);
        // Counts every call and not just outcomes: a progress report after the cancel would be
        // wrong too.
        EXPECT_EQ(delegate.calls.size(), 0u);
        EXPECT_FALSE(std::filesystem::exists(saved));
        EXPECT_FALSE(std::filesystem::exists(saved + ".part"));
        r->sendRequest(); // a cancelled request is never sent again
        runFrames(5);
        EXPECT_EQ(delegate.calls.size(), 0u);
        EXPECT_FALSE(r->isWorkerRunning());
    }
}

// A request the caller lets go of while its worker runs stays alive until the worker ends.
TEST_F(SHHttpRequestTest, ReleasingARunningRequestIsSafe) {
    // The inner block drops the test's reference while the worker is busy. If the worker held none
    // of its own, it would go on using a deleted object.
    loopback::Server server;
    server.setAnswer("/slow", {200, std::string(2000, 'r'), 200});
    RecordingDelegate delegate;
    {
        auto r = request(server.url() + "/slow", &delegate);
        r->sendRequest();
        ASSERT_TRUE(runFramesUntil([&] { return server.receivedCount() > 0; }));
        // Both calls come before the reference is dropped: the delegate is detached and the
        // transfer told to stop while the test can still reach the request.
        r->setDelegate(nullptr);
        r->cancelRequest();
    }
    runFrames(3); // the autorelease pool and the scheduler let go too: only the worker holds it
    // Sleeps instead of running frames, so that the worker ends without any help from the main
    // thread. The frames afterwards would deliver anything it had left to be called.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runFrames(3);
    EXPECT_TRUE(delegate.calls.empty());
}

// The game going away (its director torn down) with transfers running: nothing is called back,
// and the workers end on their own references.
TEST_F(SHHttpRequestTest, TearingDownTheGameWithTransfersRunningCallsNothing) {
    loopback::Server server;
    server.setAnswer("/slow", {200, "late", 150});
    // The delegate stays attached and alive to the end, so the silence must come from the teardown
    // and not from a cleared pointer.
    RecordingDelegate delegate;
    for (int i = 0; i < 5; ++i) {
        // The test keeps no reference. Once the director is reset, nothing on the main thread is
        // left to hold these requests for their workers.
        SHHttpRequest::requestWithURL(server.url() + "/slow", &delegate)->sendRequest();
    }
    // All five have to be under way before the reset, otherwise some would never have had a
    // transfer to interrupt.
    ASSERT_TRUE(runFramesUntil([&] { return server.receivedCount() == 5; }));
    engine::Director::getInstance()->reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    runFrames(5);
    EXPECT_TRUE(delegate.calls.empty());
}

// A system out of threads: the failure is reported at once, inside sendRequest.
TEST_F(SHHttpRequestTest, AWorkerThatCannotStartFailsAtOnce) {
    // Replaces the one step that starts a thread, so the failure can be produced without using up
    // the system's threads.
    class NoThreadRequest : public SHHttpRequest {
    protected:
        bool startThread(void* (*)(void*), void*) override { return false; }
    };
    RecordingDelegate delegate;
    // Built by hand because requestWithURL() would create the base class; initWithURL() then does
    // the rest of the setup.
    engine::RefPtr<SHHttpRequest> r(engine::autoreleased(new NoThreadRequest));
    r->initWithURL("http://127.0.0.1:1/", &delegate);
    r->sendRequest();
    // No frame has run since sendRequest(), so an outcome found here was reported from inside that
    // call. Callers must be ready for their delegate to be called before it returns.
    const auto outcomes = delegate.outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failed");
    EXPECT_EQ(outcomes[0].errorCode, SHHttpRequest::kErrorNoWorker);
    runFrames(3);
    // The later frames must not repeat the failure through the scheduled path.
    EXPECT_EQ(delegate.calls.size(), 1u);
}

// Many transfers at once, a third of them cancelled half-way: every other request hears exactly
// one answer, its own, on the main thread.
TEST_F(SHHttpRequestTest, FiftyConcurrentRequestsWithCancelsInTheMiddle) {
    loopback::Server server;
    constexpr int kRequests = 50;
    for (int i = 0; i < kRequests; ++i) {
        // The first number after the body cycles through 5, 10, 15, 20 and 25, so that
        // neighbouring requests are not all answered alike.
        server.setAnswer("/r" + std::to_string(i),
                         {200, "answer " + std::to_string(i), 5 + (i % 5) * 5, 2, 5});
    }
    // Requests keep the bare address of their delegate. Behind a unique_ptr it stays put when the
    // vector grows, and being declared before the requests, the delegates are destroyed after
    // them.
    std::vector<std::unique_ptr<RecordingDelegate>> delegates;
    std::vector<engine::RefPtr<SHHttpRequest>> requests;
    for (int i = 0; i < kRequests; ++i) {
        delegates.push_back(std::make_unique<RecordingDelegate>());
        requests.push_back(
            request(server.url() + "/r" + std::to_string(i), delegates.back().get()));
        requests.back()->setTag(i);
        requests.back()->sendRequest();
    }
    runFrames(2);
    // What a cancelled request said before its cancel stands; after it, it says nothing.
    std::vector<std::size_t> callsAtCancel(kRequests);
    // Cancels 0, 3, 6 and so on up to 48: seventeen requests, which leaves thirty-three that must
    // be answered.
    for (int i = 0; i < kRequests; i += 3) {
        requests[i]->cancelRequest();
        // Delegates are called from the main thread while frames run, so nothing can slip in
        // between the cancel and this count.
        callsAtCancel[i] = delegates[i]->calls.size();
    }
    // Waits only for the requests that were not cancelled, as the others may never report an
    // outcome.
    ASSERT_TRUE(runFramesUntil([&] {
        for (int i = 0; i < kRequests; ++i) {
            if (i % 3 != 0 && delegates[i]->outcomeCount() == 0) {
                return false;
            }
        }
        return true;
    }));
    // Cancelled workers end in their own time, so they are waited for separately. After that no
    // worker is left that could call a delegate late.
    ASSERT_TRUE(runFramesUntil([&] {
        return std::none_of(requests.begin(), requests.end(),
                            [](const auto& r) { return r->isWorkerRunning(); });
    }));
    runFrames(5);
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        const auto outcomes = delegates[i]->outcomes();
        if (i % 3 == 0) {
            EXPECT_EQ(delegates[i]->calls.size(), callsAtCancel[i]);
            // A fast answer may have arrived in the two frames before the cancel, so one outcome
            // is allowed here, but no more.
            EXPECT_LE(outcomes.size(), 1u);
            continue;
        }
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, "finished");
        // Tag and body both carry the index, so an answer delivered to the wrong request would
        // show.
        EXPECT_EQ(outcomes[0].tag, i);
        EXPECT_EQ(outcomes[0].data, "answer " + std::to_string(i));
        EXPECT_TRUE(outcomes[0].onMainThread);
    }
}

} // namespace

namespace {

// A key and a certificate for 127.0.0.1 that nobody vouches for.
struct SelfSignedCertificate {
    SelfSignedCertificate() {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from a minute ago until an hour from now, so the check cannot fail because of the
        // dates and has to fail on trust.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Naming the subject as its own issuer is what makes the certificate self-signed. The
        // subject has to be filled in before it is copied here.
        X509_set_issuer_name(certificate, name);
        // Comes last because the signature covers the fields set above; a change after it would
        // make the signature invalid.
        X509_sign(certificate, key, EVP_sha256());
    }
    ~SelfSignedCertificate() {
        // The certificate holds its own reference to the key, so both are released here. The
        // struct must not be copied, or the two copies would free the same objects.
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

// Certificates are checked: a server whose certificate nobody vouches for is not talked to.
TEST_F(SHHttpRequestTest, AnUntrustedCertificateFailsTheTransfer) {
    SelfSignedCertificate tls;
    httplib::SSLServer server(tls.certificate, tls.key);
    // Written on the server's thread and read on this one. That needs no lock because the read
    // comes after the join.
    bool reached = false;
    server.Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        reached = true;
        response.set_content("secret", "text/plain");
    });
    // Binding before the thread starts gives the port number at once and lets the system choose a
    // free one.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    // Without this wait the request could arrive before the server listens and fail for a
    // different reason than the certificate.
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RecordingDelegate delegate;
    auto r = request("https://127.0.0.1:" + std::to_string(port) + "/login", &delegate);
    r->setIsPostMethod(true);
    r->setPostData("sessionid=s");
    r->setTimeout(10);
    sendAndWait(r.get(), delegate);
    // Must run on every path, because destroying a thread that was not joined ends the program. A
    // failed wait in sendAndWait() returns only from that helper, so these two lines are still
    // reached.
    server.stop();
    thread.join();
    const auto outcomes = delegate.outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failed");
    EXPECT_EQ(outcomes[0].errorCode, CURLE_PEER_FAILED_VERIFICATION);
    // The handshake has to fail before the request is sent, so the handler never sees the posted
    // session id.
    EXPECT_FALSE(reached);
}

} // namespace
