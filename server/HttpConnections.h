#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace server {

class ConnectionStream;

/// The HTTP library's routes served on keep-alive connections by a few event-loop threads: a
/// loop thread wakes with every connection that has bytes, reads them into the connection's
/// buffer and, once a whole request is there, answers it. Health checks and the quick POST
/// (`setQuickPost`) are answered without another thread; every other request goes to a thread
/// of the task queue, which runs it through the library's request parsing, routing, handlers,
/// limits and logger as any `httplib::Server` would. One request of a connection is answered at
/// a time, in order; requests sent ahead wait in the buffer. Handlers, limits, time-outs,
/// keep-alive settings and the logger are set on it as on any `httplib::Server`.
class HttpConnections : public httplib::Server {
public:
    /// A POST request taken apart without the library (see `setQuickPost`).
    struct QuickRequest {
        /// The first "Content-Type" header's value (empty without one).
        std::string_view contentType;
        /// The whole body.
        std::string_view body;
        /// The client's address.
        const std::string& remoteIp;
        /// When the request was whole.
        std::chrono::steady_clock::time_point arrived;
    };

    /// How a quick request is answered: exactly once, from any thread, at once or later.
    class Reply {
    public:
        /// Sends `body` of `contentType` with `httpStatus`, framed as the library frames an
        /// answer, then goes on with the connection's next request.
        void send(int httpStatus, std::string_view contentType, std::string_view body) const;

    private:
        friend class HttpConnections;
        Reply(HttpConnections& server, std::uint32_t slot) : m_server(&server), m_slot(slot) {}
        HttpConnections* m_server;
        std::uint32_t m_slot;
    };

    /// Answers a quick request: it calls `Reply::send` once (it may do so later, from another
    /// thread) and returns true, or returns false without calling it to leave the request to
    /// the library.
    using QuickHandler = std::function<bool(const QuickRequest&, const Reply&)>;

    HttpConnections() = default;
    ~HttpConnections() override;
    HttpConnections(const HttpConnections&) = delete;
    HttpConnections& operator=(const HttpConnections&) = delete;

    /// Takes over the socket the library bound (after `bind_to_port` or `bind_to_any_port`);
    /// false when none is bound.
    bool takeListenSocket();
    /// The listening socket taken over (-1: none).
    int listenSocket() const { return m_listenSocket; }
    /// Answers plain HTTP/1.1 POST requests of `path` (no query, a "Content-Length" body no
    /// larger than the payload limit, none but the usual headers) with `handler` in place of
    /// the library's routing and logger; any other request of the path goes through the
    /// library. Set before serving.
    void setQuickPost(std::string path, QuickHandler handler);
    /// Accepts and serves connections until `stopServing()`; requests in flight then are
    /// answered before it returns, idle connections are closed.
    void serve();
    /// Makes `serve()` return (callable from any thread, also before `serve()`).
    void stopServing();
    /// Serves one connected socket as `serve()` serves each connection it accepts, on the
    /// calling thread, until the connection ends; takes the socket. Not while `serve()` runs.
    void serveConnected(int socket);
    /// True while `serve()` accepts connections.
    bool serving() const { return m_serving; }

    /// Event-loop threads of `serve()`.
    static constexpr int kLoopThreads = 4;
    /// Most connections open at once; more are closed as they are accepted.
    static constexpr std::uint32_t kMaxConnections = 1 << 16;

private:
    struct Connection;
    /// How the bytes at the front of a connection's buffer are answered.
    enum class Framing { Incomplete, Health, Quick, Library };

    /// Registers an accepted socket; false when it was closed instead.
    bool open(int socket, const sockaddr_storage& client, socklen_t clientLength);
    void runLoop(bool untilIdle);
    /// Takes the connection of an event when it still waits for one; nullptr otherwise.
    Connection* claim(std::uint64_t tag, std::uint32_t events);
    /// Serves the connection the calling thread owns until it must wait for bytes, an answer
    /// or the socket.
    void advance(Connection& connection);
    /// Goes on with a connection whose event came.
    void ready(Connection& connection);
    /// Reads what arrived, then advances.
    void readReady(Connection& connection);
    /// Runs the request at the front of the buffer through the library; its answer is
    /// gathered.
    void runLibrary(Connection& connection);
    /// How a quick request went.
    enum class QuickStart { Answered, Later, Declined };
    /// Starts the quick request at the front of the buffer: answered at once (the answer
    /// gathered), to be answered later by another thread, or left to the library.
    QuickStart runQuick(Connection& connection, std::size_t headBytes, std::size_t bodyBytes);
    /// Sends the answer gathered (the rest of it while `sending`); true when the connection
    /// goes on with its next request, false when it was closed or waits to send the rest.
    bool sendRest(Connection& connection);
    /// Gives the connection back to the loop, to wait for bytes (or for room to send while
    /// `sending`); false when something came meanwhile: the calling thread keeps it then.
    bool handBack(Connection& connection);
    /// Reads more of the request, waiting in the loop if need be; true when bytes (or the end
    /// of input) were read and the calling thread goes on, false when the connection was
    /// handed back or closed.
    bool waitForBytes(Connection& connection);
    void close(Connection& connection);
    Framing frame(const Connection& connection, std::size_t& headBytes, std::size_t& bodyBytes);
    /// Closes idle connections that waited past their time-out (all idle ones once stopping).
    void sweep(bool all);
    void sweepLoop();
    std::int64_t nowMillis() const;

    int m_listenSocket = -1;
    int m_epoll = -1;
    int m_wakeEvent = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_loopsEnd{false};
    /// Guards the stop's access to the listening socket.
    std::mutex m_listenMutex;

    std::unique_ptr<std::atomic<Connection*>[]> m_slots;
    /// Guards `m_freeSlots` and `m_slotsUsed`.
    std::mutex m_slotsMutex;
    std::vector<std::uint32_t> m_freeSlots;
    std::atomic<std::uint32_t> m_slotsUsed{0};
    std::atomic<std::uint32_t> m_open{0};
    std::unique_ptr<httplib::TaskQueue> m_queue;

    std::mutex m_sweepMutex;
    std::condition_variable m_sweepWake;

    std::string m_quickPath;
    QuickHandler m_quick;
};

} // namespace server
