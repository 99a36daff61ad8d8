#pragma once

#include "SHHttpRequestDelegate.h"
#include "SHThread.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace SHSupports {

/// What a request brought back.
struct SHHttpResponse {
    /// Transfer progress, 0.0–1.0.
    double progress = 0.0;
    /// 0 on success; otherwise the transfer library's result code, `kErrorSaveFile` when the
    /// save file cannot be written, or `kErrorNoWorker` when no worker thread could be started.
    int errorCode = 0;
    /// The body (when no save path is set), or the cached or local copy.
    std::string data;
};

/// One HTTP transfer on a worker thread of its own (libcurl's easy interface), reported to a
/// delegate on the engine's main thread. The main thread polls a running request once per frame
/// through the engine's scheduler; it never waits for a transfer. A request may instead be
/// answered from the response cache, written to a file, or read from the app's own resources
/// ("bundle://" URLs, no thread at all).
///
/// Calling order: create (`requestWithURL`), set properties, `sendRequest()`, then exactly one of
/// `requestDidFinished` / `requestDidFailed` arrives (after any number of `progressDidChanged`),
/// unless `cancelRequest()` comes first. A request is sent once; callers build a new one.
class SHHttpRequest : public SHThread {
public:
    /// `errorCode` when the save file cannot be opened or put in place.
    static constexpr int kErrorSaveFile = 2;
    /// `errorCode` when the worker thread could not be started.
    static constexpr int kErrorNoWorker = -1;
    /// URL prefix of the app's own resources.
    static const char* const preFixLocalURL;

    /// A new autoreleased request for url, reporting to delegate (not retained); null when it
    /// cannot be made.
    static SHHttpRequest* requestWithURL(const std::string& url, SHHttpRequestDelegate* delegate);
    /// Stores URL and delegate; true.
    bool initWithURL(const std::string& url, SHHttpRequestDelegate* delegate);

    /// The caller's number for this request (the transport's slot).
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    /// Send `PostData` as a POST body (an empty body still goes out as a GET).
    virtual bool getIsPostMethod() const { return m_isPostMethod; }
    virtual void setIsPostMethod(bool isPost) { m_isPostMethod = isPost; }
    /// Answer from the response cache while a copy is young enough; store successful answers.
    virtual bool getIsCacheResult() const { return m_isCacheResult; }
    virtual void setIsCacheResult(bool isCache) { m_isCacheResult = isCache; }
    /// Maximum age in seconds of a cached copy that may be served (whole seconds count).
    virtual double getExpiredSeconds() const { return m_expiredSeconds; }
    virtual void setExpiredSeconds(double seconds) { m_expiredSeconds = seconds; }
    /// Whole-transfer limit in seconds; 0 = none.
    virtual unsigned int getTimeout() const { return m_timeout; }
    virtual void setTimeout(unsigned int seconds) { m_timeout = seconds; }
    /// Connect-phase limit in seconds; 0 = the library's default.
    virtual unsigned int getConnectTimeout() const { return m_connectTimeout; }
    virtual void setConnectTimeout(unsigned int seconds) { m_connectTimeout = seconds; }
    /// Absolute URL, or "bundle://" followed by a resource path.
    virtual const std::string& getRequestURL() const { return m_requestURL; }
    virtual void setRequestURL(const std::string& url) { m_requestURL = url; }
    /// Form-encoded body.
    virtual const std::string& getPostData() const { return m_postData; }
    virtual void setPostData(const std::string& data) { m_postData = data; }
    /// When not empty the body goes to this file instead of memory. The file appears only when
    /// the whole transfer succeeded; a failed or cancelled transfer leaves whatever was there.
    virtual const std::string& getFileSavePath() const { return m_fileSavePath; }
    virtual void setFileSavePath(const std::string& path) { m_fileSavePath = path; }
    /// Receives the outcome on the main thread; not retained.
    virtual SHHttpRequestDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(SHHttpRequestDelegate* delegate) { m_delegate = delegate; }
    /// The response as the main thread last saw it: progress as of the last poll, error code
    /// and data once the delegate hears of the outcome. Main thread only.
    virtual const SHHttpResponse& getResponse() const { return m_response; }

    /// Starts the request; every outcome arrives through the delegate. Does nothing without a
    /// delegate (for a network URL), while a worker still runs, or after `cancelRequest()`.
    void sendRequest();
    /// Stops reporting and makes the worker abort at its next write or progress call. A cached
    /// or local answer already on its way still arrives: clear the delegate first to hear
    /// nothing at all.
    void cancelRequest();
    /// True after `cancelRequest()`.
    bool isCancelled() const;

    /// The cache key: `keyForURL` of the URL followed by the body.
    std::string requestCacheKey() const;
    /// True when a cached copy exists that is not older than `ExpiredSeconds`.
    bool checkCache() const;
    /// Stores the response data in the cache when caching is on and the data is not empty.
    void cacheRespone();
    /// Removes this request's cached copy.
    void deleteCache();

    /// True when url begins with "bundle://".
    static bool isLocalNetworkUrl(const std::string& url);
    /// url without its "bundle://" prefix.
    static std::string localNetworkFile(const std::string& url);

    /// Worker entry point (argument: the request).
    static void* threadExcute(void* request);
    /// libcurl write callbacks (memory and save file) and transfer-info callback.
    static std::size_t write_data_memory(char* data, std::size_t size, std::size_t count,
                                         void* request);
    static std::size_t write_data_file(char* data, std::size_t size, std::size_t count,
                                       void* request);
    static int progress(void* request, curl_off_t downloadTotal, curl_off_t downloadNow,
                        curl_off_t uploadTotal, curl_off_t uploadNow);

    /// Per-frame poll of a running transfer (main thread).
    void startResponseSchedule();
    void stopResponseSchedule();
    void responseSchedule(float dt);
    /// Reports a cached or local answer on the next frame.
    void performCallBackOnce();
    void delayCallBack(float dt);

protected:
    SHHttpRequest() = default;
    ~SHHttpRequest() override;

private:
    /// What the worker works from: copied when the request is sent, so later changes of the
    /// properties on the main thread never race with the transfer.
    struct Transfer {
        std::string url;
        std::string postData;
        std::string savePath;
        unsigned int timeout = 0;
        unsigned int connectTimeout = 0;
        bool post = false;
    };

    /// Runs the transfer on the worker.
    void performTransfer();

    int m_tag = 0;
    std::FILE* m_bodyFile = nullptr;   // worker only, while a transfer writes the save file
    double m_lastReportedProgress = 0; // main thread only
    bool m_done = false;               // guarded by m_mutex
    bool m_cancelled = false;          // guarded by m_mutex
    double m_workerProgress = 0;       // guarded by m_mutex
    int m_workerErrorCode = 0;         // guarded by m_mutex
    mutable std::mutex m_mutex;        // guards the flags, the progress and the error code
    // The body as it arrives: appended by the worker only, handed to the response by the main
    // thread after it has seen done under the mutex.
    std::string m_workerData;
    bool m_isPostMethod = false;
    bool m_isCacheResult = false;
    double m_expiredSeconds = 0;
    unsigned int m_timeout = 0;
    unsigned int m_connectTimeout = 0;
    std::string m_requestURL;
    std::string m_postData;
    std::string m_fileSavePath;
    SHHttpRequestDelegate* m_delegate = nullptr;
    SHHttpResponse m_response; // main thread only
    Transfer m_transfer;       // written before the worker starts, then read by the worker only
};

} // namespace SHSupports
