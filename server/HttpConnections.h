#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace server {

/// The HTTP library's routes served on keep-alive connections, a thread of the task queue per
/// connection, with less kernel work per request than the library's own loop: one wait for each
/// request and one send for each answer (`ConnectionStream`), the connection's addresses looked
/// up once. Handlers, limits, time-outs, keep-alive settings and the logger are set on it as on
/// any `httplib::Server`.
class HttpConnections : public httplib::Server {
public:
    HttpConnections() = default;
    ~HttpConnections() override;
    HttpConnections(const HttpConnections&) = delete;
    HttpConnections& operator=(const HttpConnections&) = delete;

    /// Takes over the socket the library bound (after `bind_to_port` or `bind_to_any_port`);
    /// false when none is bound.
    bool takeListenSocket();
    /// The listening socket taken over (-1: none).
    int listenSocket() const { return m_listenSocket; }
    /// Accepts and serves connections until `stopServing()`; requests in flight then are
    /// answered before it returns, idle connections are closed.
    void serve();
    /// Makes `serve()` return (callable from any thread, also before `serve()`).
    void stopServing();
    /// Serves one connected socket as `serve()` serves each connection it accepts, on the
    /// calling thread, until the connection ends; takes the socket.
    void serveConnected(int socket);
    /// True while `serve()` accepts connections.
    bool serving() const { return m_serving; }

private:
    /// An open connection as a stop sees it.
    struct Connection {
        int socket;
        /// Waiting for its next request (a stop shuts its reading down then).
        std::atomic<bool> waiting{false};
    };

    void serveConnection(int socket, const sockaddr_storage& client, socklen_t clientLength);
    /// Adds a connection to those a stop must reach; false when the server is stopping.
    bool enter(Connection& connection);
    /// Removes it (before its socket is closed).
    void leave(Connection& connection);

    int m_listenSocket = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_serving{false};
    /// Guards `m_connections` and the sockets' numbers while a stop uses them; taken once per
    /// connection, never per request.
    std::mutex m_connectionsMutex;
    std::unordered_set<Connection*> m_connections;
};

} // namespace server
