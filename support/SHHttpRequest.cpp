/*
 * Fetches a URL and reports the outcome to a delegate, taking the answer from the cache, from a
 * bundled file or from a libcurl transfer on a worker thread. The worker never calls the delegate:
 * it leaves body, progress and error code in worker fields, and a scheduled poll on the starting
 * side picks them up. The mutex guards the cancel and done flags, the progress and the error code.
 * The body needs no lock because it changes hands when done is set. Cancelling is lasting: a
 * cancelled request does not start again.
 */
#include "SHHttpRequest.h"

#include "SHCacheManager.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <new>

namespace SHSupports {

namespace {

// libcurl's global start-up needs doing once per process, before the first transfer. The main
// thread does it when it starts the first worker; a worker's own call only waits for it.
std::once_flag g_curlGlobalInit;
// Written only inside the call_once below, so any thread that has returned from initCurlOnce can
// read it without a lock.
CURLcode g_curlGlobalInitResult = CURLE_OK;

void initCurlOnce() {
    std::call_once(g_curlGlobalInit,
                   [] { g_curlGlobalInitResult = curl_global_init(CURL_GLOBAL_ALL); });
}

// The save file is written under this name beside its final place and renamed over it only when
// the whole body has arrived, so a failed download never leaves a partial file nor destroys an
// earlier complete one.
constexpr const char* kPartialSuffix = ".part";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

} // namespace

const char* const SHHttpRequest::preFixLocalURL = "bundle://";

SHHttpRequest* SHHttpRequest::requestWithURL(const std::string& url,
                                             SHHttpRequestDelegate* delegate) {
    auto* request = new (std::nothrow) SHHttpRequest;
    if (request == nullptr) {
        return nullptr;
    }
    if (!request->initWithURL(url, delegate)) {
        request->release();
        return nullptr;
    }
    return engine::autoreleased(request);
}

bool SHHttpRequest::initWithURL(const std::string& url, SHHttpRequestDelegate* delegate) {
    m_requestURL = url;
    m_delegate = delegate;
    return true;
}

SHHttpRequest::~SHHttpRequest() {
    // Only the worker opens the file, and the worker holds a reference until it has closed it.
    if (m_bodyFile != nullptr) {
        std::fclose(m_bodyFile);
    }
}

bool SHHttpRequest::isLocalNetworkUrl(const std::string& url) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the whole URL.
    return url.rfind(preFixLocalURL, 0) == 0;
}

std::string SHHttpRequest::localNetworkFile(const std::string& url) {
    if (!isLocalNetworkUrl(url)) {
        return url;
    }
    return url.substr(std::char_traits<char>::length(preFixLocalURL));
}

// The body is part of the key, so posts to one URL with different data are cached apart. The
// result is already a digest and the cache manager hashes it again, so the file on disk is named
// by the digest of this digest.
std::string SHHttpRequest::requestCacheKey() const {
    if (m_postData.empty()) {
        return SHCacheManager::keyForURL(m_requestURL);
    }
    return SHCacheManager::keyForURL(m_requestURL + m_postData);
}

bool SHHttpRequest::checkCache() const {
    const SHCacheManager* cache = SHCacheManager::shareManager();
    const std::string key = requestCacheKey();
    if (!cache->isDataExistForKey(key)) {
        return false;
    }
    // The lifetime is cut to whole seconds: 59.9 counts as 59.
    return !cache->isDataExpiredForKey(key, std::trunc(m_expiredSeconds));
}

void SHHttpRequest::cacheRespone() {
    // An empty body is not stored. That includes downloads to a save path, whose bytes go to the
    // file and never to the response.
    if (!m_isCacheResult || m_response.data.empty()) {
        return;
    }
    // A cache that cannot be written only costs a transfer next time.
    [[maybe_unused]] const bool written =
        SHCacheManager::shareManager()->writeDataForKey(requestCacheKey(), m_response.data, false);
}

void SHHttpRequest::deleteCache() {
    SHCacheManager::shareManager()->deleteDataForKey(requestCacheKey());
}

bool SHHttpRequest::isCancelled() const {
    // The mutex is not recursive, so this must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

// Tries the sources in order: a fresh cache entry, a bundled file, then the network. The first two
// deliver through delayCallBack and start no worker.
void SHHttpRequest::sendRequest() {
    // A running worker still owns the response, and a cancelled request stays cancelled.
    if (isWorkerRunning() || isCancelled()) {
        return;
    }
    if (m_isCacheResult && checkCache()) {
        // getDataForKey appends when it does not decrypt, so an earlier body has to go first.
        m_response.data.clear();
        SHCacheManager::shareManager()->getDataForKey(requestCacheKey(), m_response.data, false);
        performCallBackOnce();
        return;
    }

    m_lastReportedProgress = 0;
    {
        // The results of an earlier run are reset before the new worker exists; a leftover done
        // flag would make the first poll finish at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = false;
        m_workerProgress = 0;
        m_workerErrorCode = 0;
    }
    m_response = SHHttpResponse();
    m_workerData.clear();

    if (isLocalNetworkUrl(m_requestURL)) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(localNetworkFile(m_requestURL));
        // A file that cannot be read leaves the data empty, which delayCallBack reports as a
        // failure.
        if (std::optional<std::string> text = files->getStringFromFile(path)) {
            m_response.data = std::move(*text);
        }
        performCallBackOnce();
        return;
    }

    if (m_delegate == nullptr) {
        return;
    }
    initCurlOnce();
    // The worker reads only this copy, so changing the request's own settings during a transfer
    // does not race with it.
    m_transfer.url = m_requestURL;
    m_transfer.postData = m_postData;
    m_transfer.savePath = m_fileSavePath;
    m_transfer.timeout = m_timeout;
    m_transfer.connectTimeout = m_connectTimeout;
    m_transfer.post = m_isPostMethod;
    if (!startThread(&SHHttpRequest::threadExcute, this)) {
        // Unlike other failures, this one reaches the delegate before sendRequest returns, as
        // there is no worker to poll for.
        m_response.errorCode = kErrorNoWorker;
        m_delegate->requestDidFailed(this);
        return;
    }
    startResponseSchedule();
}

// Does not wait for the transfer to end. Polling stops here, and the worker notices the flag in
// its next libcurl callback and aborts.
void SHHttpRequest::cancelRequest() {
    clearThreadHandle();
    stopResponseSchedule();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
}

void* SHHttpRequest::threadExcute(void* argument) {
    auto* request = static_cast<SHHttpRequest*>(argument);
    request->performTransfer();
    request->workerDidEnd(); // may free the request: touch nothing after this
    return nullptr;
}

// Runs on the worker thread. Each way out sets the error code and the done flag together under the
// mutex, as the poll would otherwise wait forever.
void SHHttpRequest::performTransfer() {
    const Transfer& transfer = m_transfer;
    const std::string partialPath =
        transfer.savePath.empty() ? std::string() : transfer.savePath + kPartialSuffix;
    if (!partialPath.empty()) {
        m_bodyFile = std::fopen(partialPath.c_str(), "wb");
        if (m_bodyFile == nullptr) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workerErrorCode = kErrorSaveFile;
            m_done = true;
            return;
        }
    }

    initCurlOnce();
    CURLcode result = g_curlGlobalInitResult;
    if (result == CURLE_OK) {
        if (CURL* curl = curl_easy_init()) {
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(transfer.timeout));
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                             static_cast<long>(transfer.connectTimeout));
            // Keeps libcurl from using signals for its timeouts, which is not safe in a process
            // with several threads.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                             m_bodyFile != nullptr ? &SHHttpRequest::write_data_file
                                                   : &SHHttpRequest::write_data_memory);
            // Progress callbacks are off by default. They also let a cancel take effect while no
            // data arrives.
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SHHttpRequest::progress);
            if (transfer.post && !transfer.postData.empty()) {
                // libcurl does not copy the body, so m_transfer must stay unchanged until the
                // transfer ends. The explicit size lets the body contain zero bytes.
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE,
                                 static_cast<long>(transfer.postData.size()));
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.postData.c_str());
            }
            // The peer's certificate and host name are always checked (the library's defaults,
            // stated here so that no later change can lose them).
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            result = curl_easy_perform(curl);
            curl_easy_cleanup(curl);
        } else {
            result = CURLE_FAILED_INIT;
        }
    }

    int errorCode = static_cast<int>(result);
    if (m_bodyFile != nullptr) {
        // Closing flushes the last buffered bytes, so a full disk may show only here. It has to
        // come before the rename, or an incomplete file could take the final name.
        const bool closed = std::fclose(m_bodyFile) == 0;
        m_bodyFile = nullptr;
        bool cancelled = false;
        {
            // Asked again because a cancel may arrive after the last callback, when libcurl has
            // already reported success.
            std::lock_guard<std::mutex> lock(m_mutex);
            cancelled = m_cancelled;
        }
        if (errorCode == 0 && !closed) {
            errorCode = kErrorSaveFile;
        }
        if (errorCode == 0 && !cancelled &&
            std::rename(partialPath.c_str(), transfer.savePath.c_str()) != 0) {
            errorCode = kErrorSaveFile;
        }
        if (errorCode != 0 || cancelled) {
            std::remove(partialPath.c_str());
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_workerErrorCode = errorCode;
    m_done = true;
}

std::size_t SHHttpRequest::write_data_memory(char* data, std::size_t size, std::size_t count,
                                             void* argument) {
    auto* request = static_cast<SHHttpRequest*>(argument);
    if (request->isCancelled()) {
        // Taking fewer bytes than offered makes libcurl abort the transfer with a write error.
        return 0;
    }
    const std::size_t bytes = size * count;
    request->m_workerData.append(data, bytes);
    return bytes;
}

std::size_t SHHttpRequest::write_data_file(char* data, std::size_t size, std::size_t count,
                                           void* argument) {
    auto* request = static_cast<SHHttpRequest*>(argument);
    if (request->isCancelled()) {
        return 0;
    }
    // With an element size of 1 the result is a byte count, as libcurl expects; a short write
    // therefore ends the transfer as well.
    return std::fwrite(data, 1, size * count, request->m_bodyFile);
}

int SHHttpRequest::progress(void* argument, curl_off_t downloadTotal, curl_off_t downloadNow,
                            curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* request = static_cast<SHHttpRequest*>(argument);
    std::lock_guard<std::mutex> lock(request->m_mutex);
    // Totals are 0 while unknown, and then the last value stands. 512 of 2048 bytes gives 0.25.
    // Upload progress shows only until a download total is known, so the value can fall back when
    // the answer starts.
    if (downloadTotal != 0) {
        request->m_workerProgress =
            static_cast<double>(downloadNow) / static_cast<double>(downloadTotal);
    } else if (uploadTotal != 0) {
        request->m_workerProgress =
            static_cast<double>(uploadNow) / static_cast<double>(uploadTotal);
    }
    // A nonzero result makes libcurl abort the transfer.
    return request->m_cancelled ? 1 : 0;
}

void SHHttpRequest::startResponseSchedule() {
    scheduler()->scheduleSelector(engine::schedule_selector(&SHHttpRequest::responseSchedule), this,
                                  0, false);
}

void SHHttpRequest::stopResponseSchedule() {
    scheduler()->unscheduleSelector(engine::schedule_selector(&SHHttpRequest::responseSchedule),
                                    this);
}

// Takes one copy of the worker's state and releases the mutex before any delegate call: a delegate
// may call cancelRequest, which locks the same mutex.
void SHHttpRequest::responseSchedule(float /*dt*/) {
    double progressNow = 0;
    bool cancelled = false;
    bool done = false;
    int errorCode = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        progressNow = m_workerProgress;
        cancelled = m_cancelled;
        done = m_done;
        errorCode = m_workerErrorCode;
    }
    m_response.progress = progressNow;
    // The delegate may drop the last reference it holds on this request.
    const engine::RefPtr<SHHttpRequest> keepAlive(this);
    if (progressNow != m_lastReportedProgress) {
        m_lastReportedProgress = progressNow;
        if (m_delegate != nullptr && !cancelled) {
            m_delegate->progressDidChanged(this);
        }
    }
    // The flag is read afresh because the delegate may have cancelled during the progress call
    // just above.
    if (!done || isCancelled()) {
        return;
    }
    // Stopped before the delegate hears the result; doing it afterwards would also remove the
    // schedule of a request restarted from that callback.
    stopResponseSchedule();
    // The worker has finished with the body (it set done under the mutex after its last write).
    m_response.errorCode = errorCode;
    m_response.data = std::move(m_workerData);
    // A moved-from string has unspecified content, so it is emptied explicitly.
    m_workerData.clear();
    if (errorCode != 0) {
        if (m_delegate != nullptr && !cancelled) {
            m_delegate->requestDidFailed(this);
        }
        return;
    }
    // Failures have already returned, so they never replace a cached answer. Storing comes before
    // the callback, so the delegate can already find the entry.
    if (m_isCacheResult) {
        cacheRespone();
    }
    if (m_delegate != nullptr && !cancelled) {
        m_delegate->requestDidFinished(this);
    }
}

// Goes through the scheduler so that cached and bundled answers, like network ones, do not call
// the delegate from inside sendRequest.
void SHHttpRequest::performCallBackOnce() {
    scheduler()->scheduleSelector(engine::schedule_selector(&SHHttpRequest::delayCallBack), this, 0,
                                  0, 0, false);
}

void SHHttpRequest::delayCallBack(float /*dt*/) {
    if (m_delegate == nullptr) {
        return;
    }
    const engine::RefPtr<SHHttpRequest> keepAlive(this);
    // Empty data is the only sign of failure on this path, so a bundled file of zero bytes is
    // reported as failed too.
    if (m_response.data.empty()) {
        m_delegate->requestDidFailed(this);
    } else {
        m_delegate->requestDidFinished(this);
    }
}

} // namespace SHSupports
