#include "HttpConnections.h"

#include "ConnectionStream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace server {

namespace {

constexpr long long kMicrosPerSecond = 1000000;
constexpr int kMillisPerSecond = 1000;
// A pause before accepting again when the process is out of file descriptors, in ms.
constexpr int kAcceptRetryMillis = 10;

void numericAddress(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host),
                    service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

} // namespace

HttpConnections::~HttpConnections() {
    if (m_listenSocket >= 0) {
        ::close(m_listenSocket);
    }
}

bool HttpConnections::takeListenSocket() {
    // The library would close it on its own stop, which is never called: it is ours now.
    socket_t socket = svr_sock_.exchange(INVALID_SOCKET);
    if (socket == INVALID_SOCKET) {
        return false;
    }
    m_listenSocket = socket;
    return true;
}

void HttpConnections::serve() {
    if (m_listenSocket < 0) {
        return;
    }
    std::unique_ptr<httplib::TaskQueue> queue(new_task_queue());
    m_serving = true;
    while (!m_stopping) {
        sockaddr_storage client{};
        socklen_t length = sizeof(client);
        int socket =
            ::accept4(m_listenSocket, reinterpret_cast<sockaddr*>(&client), &length, SOCK_CLOEXEC);
        if (socket < 0) {
            if (m_stopping) {
                break;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptRetryMillis));
            }
            // Otherwise a connection that went before it was accepted, or a signal: go on.
            continue;
        }
        queue->enqueue([this, socket, client, length] { serveConnection(socket, client, length); });
    }
    m_serving = false;
    // Every connection finishes the request it is answering; idle ones were told to close.
    queue->shutdown();
    std::lock_guard lock(m_connectionsMutex);
    ::close(m_listenSocket);
    m_listenSocket = -1;
}

void HttpConnections::stopServing() {
    // Under the lock `serve()` closes the listening socket with and connections leave with, so
    // no socket's number can have gone to another file meanwhile.
    std::lock_guard lock(m_connectionsMutex);
    m_stopping = true;
    if (m_listenSocket >= 0) {
        // Ends the accept under way (the socket is closed when `serve()` returns).
        ::shutdown(m_listenSocket, SHUT_RDWR);
    }
    // Idle connections see the end of their input and close; a connection answering a request
    // sees the stop when it is done. A connection marks itself waiting before it looks at
    // `m_stopping`, and this sets `m_stopping` before it looks at the marks: one of the two
    // sees the other.
    for (Connection* connection : m_connections) {
        if (connection->waiting) {
            ::shutdown(connection->socket, SHUT_RD);
        }
    }
}

bool HttpConnections::enter(Connection& connection) {
    std::lock_guard lock(m_connectionsMutex);
    if (m_stopping) {
        return false;
    }
    m_connections.insert(&connection);
    return true;
}

void HttpConnections::leave(Connection& connection) {
    std::lock_guard lock(m_connectionsMutex);
    m_connections.erase(&connection);
}

void HttpConnections::serveConnected(int socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        length = 0;
    }
    serveConnection(socket, peer, length);
}

void HttpConnections::serveConnection(int socket, const sockaddr_storage& client,
                                      socklen_t clientLength) {
    int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    std::string remoteIp;
    int remotePort = -1;
    numericAddress(client, clientLength, remoteIp, remotePort);
    std::string localIp;
    int localPort = -1;
    sockaddr_storage local{};
    socklen_t localLength = sizeof(local);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
        numericAddress(local, localLength, localIp, localPort);
    }
    ConnectionStream stream(socket, std::move(remoteIp), remotePort, std::move(localIp), localPort,
                            read_timeout_sec_ * kMicrosPerSecond + read_timeout_usec_,
                            write_timeout_sec_ * kMicrosPerSecond + write_timeout_usec_);
    // Leaves the stop's list before the stream closes the socket (it is destroyed first).
    Connection self{socket};
    struct Leave {
        HttpConnections& server;
        Connection& connection;
        ~Leave() { server.leave(connection); }
    };
    if (!enter(self)) {
        return;
    }
    Leave leaving{*this, self};
    const int keepAliveMillis = static_cast<int>(keep_alive_timeout_sec_) * kMillisPerSecond;
    const auto noSetup = [](httplib::Request&) {};
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        self.waiting = true;
        if (m_stopping) {
            break;
        }
        const bool arrived = stream.awaitRequest(keepAliveMillis);
        self.waiting = false;
        const bool open = !m_stopping;
        if (!arrived || (!open && !stream.hasBufferedInput())) {
            break;
        }
        bool closedByClient = false;
        const bool answered = process_request(stream, left == 1 || !open, closedByClient, noSetup);
        const bool framingLost = stream.answerLosesFraming();
        if (!stream.flush() || !answered || closedByClient || !open || framingLost) {
            break;
        }
    }
}

} // namespace server
