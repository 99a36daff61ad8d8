#include "HttpServer.h"

#include "GameStore.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <sys/socket.h>
#include <thread>

namespace server {

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr std::string_view kMultipartType = "multipart/form-data";
// Room a request thread's body buffer keeps between requests, in bytes (a rare large body's is
// given back).
constexpr std::size_t kKeptBodyBytes = 4096;
constexpr const char* kRankingPath = "/ranking/level/friend/v1.0";
// A keep-alive connection idle this long is closed, in s.
constexpr int kKeepAliveSeconds = 5;
// Requests one keep-alive connection may carry before it is closed.
constexpr int kKeepAliveRequests = 10000;
// A client that sends nothing for this long is dropped, in s.
constexpr int kReadTimeoutSeconds = 10;
// Connections the kernel holds for accepting; a burst of new clients beyond it would have their
// connection attempts dropped and retried a second later.
constexpr int kListenBacklog = 1024;

// The status of the answer being sent and when its request arrived, for the access log: the
// logger runs on the thread that handled the request, right after it.
thread_local int t_answerStatus = 0;
thread_local std::chrono::steady_clock::time_point t_requestStart;

// Most parts of a multipart body the library reads before it refuses the body (400).
constexpr std::size_t kLibraryMultipartParts = CPPHTTPLIB_MULTIPART_FORM_DATA_FILE_MAX_COUNT;

// The request's first "Content-Type" header (empty without one), looked at in place: its value
// is not copied out for a look at it.
std::string_view contentType(const httplib::Request& request) {
    static const std::string kContentType = "Content-Type";
    // The first header of that name, as the library's own look-up finds it.
    auto found = request.headers.lower_bound(kContentType);
    if (found == request.headers.end() || request.headers.key_comp()(kContentType, found->first)) {
        return {};
    }
    return found->second;
}

// True when `type` (a "Content-Type" value) names a form body, in any case, with or without
// parameters.
bool isFormType(std::string_view type) {
    const std::string_view expected = kFormType;
    if (type.size() < expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char c = type[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != expected[i]) {
            return false;
        }
    }
    return type.size() == expected.size() || type[expected.size()] == ';' ||
           type[expected.size()] == ' ';
}

// Reads the body of `request` into `body` the way the library reads one before a plain handler,
// refusals included (413 for a body over the configured limit, 400 for a broken one; the library
// sets the status and the error handler answers). Form bodies are taken up to that limit: the
// library's own smaller cap for forms would refuse a binding that lists a few hundred friends. A
// multipart body is read through and dropped: it is refused later all the same, and the
// connection must stay in step.
bool readBody(std::string_view type, const httplib::ContentReader& content, std::string& body) {
    // The library's own test (the first "Content-Type" starts with the multipart type, in this
    // case), so it reads the body the way it is asked to; made on the type already found, where
    // the library's would look the header up again and copy it.
    if (type.substr(0, kMultipartType.size()) == kMultipartType) {
        std::size_t parts = 0;
        return content(
            [&parts](const httplib::MultipartFormData&) {
                return ++parts <= kLibraryMultipartParts;
            },
            [](const char*, std::size_t) { return true; });
    }
    return content([&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    });
}

void send(httplib::Response& response, Answer&& answer) {
    response.status = answer.httpStatus;
    t_answerStatus = answer.status;
    // The body moves in: the library's set_content would copy it.
    response.body = answer.written.empty() ? answer.text() : std::move(answer.written);
    response.set_header("Content-Type", kJsonType);
}

} // namespace

HttpServer::HttpServer(const ServerConfig& config, DatabasePool& pool, GameService::Clock clock)
    : m_config(config), m_pool(pool), m_game(config, pool, clock), m_social(config, pool, clock),
      m_http(std::make_unique<HttpConnections>()) {
    if (config.accessLog == "-") {
        m_log = stderr;
    } else if (config.accessLog != "off") {
        m_log = std::fopen(config.accessLog.c_str(), "a");
        m_ownsLog = m_log != nullptr;
    }
    const std::size_t threads = static_cast<std::size_t>(config.threads);
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m_http->set_payload_max_length(config.maxBodyBytes);
    m_http->set_keep_alive_timeout(kKeepAliveSeconds);
    m_http->set_keep_alive_max_count(kKeepAliveRequests);
    m_http->set_read_timeout(kReadTimeoutSeconds, 0);
    m_http->set_tcp_nodelay(true);
    // Address reuse for a quick restart, but no port sharing: a second server started on the
    // same port by mistake must fail, not take half the requests.
    m_http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    m_http->Get("/health", [](const httplib::Request&, httplib::Response& response) {
        send(response, Answer::success("ok"));
    });
    m_http->Get("/health/ready", [this](const httplib::Request&, httplib::Response& response) {
        try {
            DatabasePool::Lease lease = m_pool.acquire();
            GameStore(lease.db()).ping();
            send(response, Answer::success("ready"));
        } catch (const DatabaseError&) {
            send(response, Answer::failure("the store is unavailable", 503));
        }
    });
    // Bodies are read here, not by the library before the handler: it would also decode every
    // form into a parameter map of its own, which nothing here reads.
    m_http->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& content) {
        const std::string_view type = contentType(request);
        // Each request thread keeps its body buffer with its room: the form is decoded out of it
        // before the next request of the thread reads into it.
        thread_local std::string body;
        body.clear();
        if (readBody(type, content, body)) {
            answerPost(request, type, body, response);
        }
        if (body.capacity() > kKeptBodyBytes) {
            std::string().swap(body);
        }
    });
    // A request without a body never reaches a content reader.
    m_http->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        answerPost(request, contentType(request), request.body, response);
    });
    // Answers httplib makes by itself (a body over the limit, an unknown path or method) get
    // the same JSON shape as every other refusal.
    if (m_pool.sharesReads()) {
        // The hot read: taken apart by the connection loop, its store read sent without a
        // thread waiting for it, its answer sent by the thread that gets the rows.
        m_http->setQuickPost(kRankingPath, [this](const HttpConnections::QuickRequest& request,
                                                  const HttpConnections::Reply& reply) {
            return answerQuick(request, reply);
        });
    }
    m_http->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // After these refusals the connection is closed (what follows on it cannot be framed as
        // a request): the client is told so, and does not send its next request into it.
        const int status = response.status;
        if (status == 400 || status == 413 || status == 414 || status == 431) {
            response.set_header("Connection", "close");
        }
        if (!response.body.empty()) {
            return;
        }
        std::string message = response.status == 413   ? "the request body is too large"
                              : response.status == 404 ? "unknown endpoint"
                                                       : "the request was refused";
        Answer answer = Answer::failure(message, response.status);
        t_answerStatus = 0;
        response.set_content(answer.text(), kJsonType);
    });
    if (m_log) {
        // Without a log the requests are not timed at all.
        m_http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            t_requestStart = std::chrono::steady_clock::now();
            t_answerStatus = 0;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_http->set_logger(
            [this](const httplib::Request& request, const httplib::Response& response) {
                double milliseconds = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - t_requestStart)
                                          .count();
                logRequest(request.method, request.path, response.status, t_answerStatus,
                           milliseconds, response.body.size(), request.remote_addr);
            });
    }
}

void HttpServer::answerPost(const httplib::Request& request, std::string_view type,
                            std::string_view body, httplib::Response& response) {
    const bool game = GameService::handles(request.path);
    if (!game && !SocialService::handles(request.path)) {
        send(response, Answer::failure("unknown endpoint", 404));
        return;
    }
    if (!isFormType(type)) {
        send(response, Answer::failure("the body must be " + std::string(kFormType), 415));
        return;
    }
    std::string error;
    std::optional<FormData> form = FormData::parse(body, error);
    if (!form) {
        send(response, Answer::failure(error));
        return;
    }
    send(response,
         game ? m_game.handle(request.path, *form) : m_social.handle(request.path, *form));
}

bool HttpServer::answerQuick(const HttpConnections::QuickRequest& request,
                             const HttpConnections::Reply& reply) {
    auto finish = [this, reply, arrived = request.arrived,
                   remote = m_log ? request.remoteIp : std::string()](Answer&& answer) {
        std::string body = answer.written.empty() ? answer.text() : std::move(answer.written);
        if (m_log) {
            // Logged before it is sent: once sent, the server may be stopping.
            static const std::string kMethod = "POST";
            static const std::string kPath = kRankingPath;
            const double milliseconds = std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - arrived)
                                            .count();
            logRequest(kMethod, kPath, answer.httpStatus, answer.status, milliseconds, body.size(),
                       remote);
        }
        reply.send(answer.httpStatus, kJsonType, body);
    };
    if (!isFormType(request.contentType)) {
        finish(Answer::failure("the body must be " + std::string(kFormType), 415));
        return true;
    }
    std::string error;
    std::optional<FormData> form = FormData::parse(request.body, error);
    if (!form) {
        finish(Answer::failure(error));
        return true;
    }
    return m_game.rankingLater(*form, std::move(finish));
}

HttpServer::~HttpServer() {
    if (m_ownsLog) {
        std::fclose(m_log);
    }
}

bool HttpServer::bind(std::string& error) {
    if (m_config.port == 0) {
        m_port = m_http->bind_to_any_port(m_config.host.c_str());
    } else {
        m_port = m_http->bind_to_port(m_config.host.c_str(), m_config.port) ? m_config.port : -1;
    }
    if (m_port <= 0) {
        error = "cannot listen on " + m_config.host + ":" + std::to_string(m_config.port);
        return false;
    }
    if (!m_http->takeListenSocket()) {
        error = "cannot listen on " + m_config.host + ":" + std::to_string(m_config.port);
        return false;
    }
    // The HTTP library listens with a tiny backlog; listening again only makes it longer.
    ::listen(m_http->listenSocket(), kListenBacklog);
    return true;
}

void HttpServer::run() {
    m_runBegun = true;
    if (!m_stopAsked) {
        m_http->serve();
    }
    m_runEnded = true;
}

void HttpServer::stop() {
    // The HTTP library ignores a stop that comes before its accept loop is running, and its
    // server would then serve on for ever: a signal just after start must still stop it. Either
    // `run()` sees the request and never listens, or it has begun and this waits for its loop.
    m_stopAsked = true;
    if (m_runBegun) {
        while (!m_http->serving() && !m_runEnded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    m_http->stopServing();
}

void HttpServer::logRequest(const std::string& method, const std::string& path, int httpStatus,
                            int status, double milliseconds, std::size_t bytes,
                            const std::string& remote) {
    // Only the path: bodies carry session ids and tokens, and they never reach the log.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string shownPath = path.size() > 120 ? path.substr(0, 120) + "..." : path;
    for (char& c : shownPath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    std::lock_guard lock(m_logMutex);
    std::fprintf(m_log, "%s %s %s %s %d status=%d %.2fms %zuB\n", stamp, remote.c_str(),
                 method.c_str(), shownPath.c_str(), httpStatus, status, milliseconds, bytes);
    std::fflush(m_log);
}

} // namespace server
