#pragma once

#include "DatabasePool.h"
#include "GameService.h"
#include "HttpConnections.h"
#include "ServerConfig.h"
#include "SocialService.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace server {

/// The HTTP side: a thread pool and keep-alive connections in front of the game's endpoints,
/// the desktop social network and the health checks. Bodies must be form-encoded and no larger
/// than the configured limit; every refusal is a JSON answer with status 0.
class HttpServer {
public:
    /// Serves with `config`, reading and writing through `pool`, with `clock` for the time in s.
    HttpServer(const ServerConfig& config, DatabasePool& pool, GameService::Clock clock);
    ~HttpServer();

    /// Binds the configured address; false with a message in `error` when it cannot.
    [[nodiscard]] bool bind(std::string& error);
    /// The bound port (useful with port 0).
    int port() const { return m_port; }
    /// Serves until `stop()`; requests in flight when it is called are answered first.
    void run();
    /// Makes `run()` return, or return at once if it has not begun; callable from any thread,
    /// also before `run()` or after it returned.
    void stop();

private:
    // Answers a POST whose body `body`, of the content type `type`, was read.
    void answerPost(const httplib::Request& request, std::string_view type, std::string_view body,
                    httplib::Response& response);
    // Answers a friend-ranking read the connection loop took apart; false when the library
    // must take it after all.
    bool answerQuick(const HttpConnections::QuickRequest& request,
                     const HttpConnections::Reply& reply);
    void logRequest(const std::string& method, const std::string& path, int httpStatus, int status,
                    double milliseconds, std::size_t bytes, const std::string& remote);

    const ServerConfig& m_config;
    DatabasePool& m_pool;
    GameService m_game;
    SocialService m_social;
    std::unique_ptr<HttpConnections> m_http;
    int m_port = 0;
    std::mutex m_logMutex;
    std::FILE* m_log = nullptr;
    bool m_ownsLog = false;
    /// `stop()` was asked for; `run()` has begun; `run()` has returned.
    std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_runBegun{false};
    std::atomic<bool> m_runEnded{false};
};

} // namespace server
