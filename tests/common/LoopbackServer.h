#pragma once

// Real HTTP on loopback for the request tests: a small server (cpp-httplib) whose answers the
// test sets per path, a listener that accepts connections and never answers, and a port where
// nothing listens.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

/// How the server answers one path.
struct Answer {
    int status = 200;
    std::string body;
    /// Pause before the answer starts, in milliseconds.
    int delayMs = 0;
    /// Send the body in this many pieces with `pieceDelayMs` between them (0: all at once).
    int pieces = 0;
    int pieceDelayMs = 0;
    /// Announce the whole body's length but close the connection after this many bytes
    /// (negative: send the whole body).
    int closeAfterBytes = -1;
};

/// A request the server received.
struct Received {
    std::string method;
    std::string path;
    std::string body;
    /// The form fields of the body (decoded).
    std::multimap<std::string, std::string> form;
};

/// An HTTP server on 127.0.0.1 at a free port. Paths without an answer get 404.
class Server {
public:
    Server() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only reaches a server that has started listening.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Server() {
        releaseAll();
        m_server.stop();
        m_thread.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// "http://127.0.0.1:PORT", no trailing slash.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    void setAnswer(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    void setAnswer(const std::string& path, int status, std::string body) {
        Answer answer;
        answer.status = status;
        answer.body = std::move(body);
        setAnswer(path, std::move(answer));
    }

    /// Answers to path wait until `release(path)`: the test decides when the server answers.
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(path);
    }
    void release(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.erase(path);
        }
        m_released.notify_all();
    }
    void releaseAll() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.clear();
        }
        m_released.notify_all();
    }

    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    std::size_t receivedCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }

private:
    void handle(const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        bool known = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            Received received{request.method, request.path, request.body, {}};
            if (request.method == "POST") {
                httplib::detail::parse_query_text(request.body, received.form);
            }
            m_received.push_back(std::move(received));
            m_released.wait(lock, [&] { return m_held.count(request.path) == 0; });
            auto it = m_answers.find(request.path);
            if (it != m_answers.end()) {
                answer = it->second;
                known = true;
            }
        }
        if (!known) {
            response.status = 404;
            return;
        }
        if (answer.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        }
        response.status = answer.status;
        if (answer.pieces <= 0 && answer.closeAfterBytes < 0) {
            response.set_content(answer.body, "application/json");
            return;
        }
        const std::string body = answer.body;
        const int pieces = answer.pieces > 0 ? answer.pieces : 1;
        const int pieceDelayMs = answer.pieceDelayMs;
        const int closeAfter = answer.closeAfterBytes;
        response.set_content_provider(
            body.size(), "application/json",
            [body, pieces, pieceDelayMs, closeAfter](std::size_t offset, std::size_t,
                                                     httplib::DataSink& sink) {
                const std::size_t pieceSize = (body.size() + pieces - 1) / pieces;
                std::size_t end = std::min(body.size(), offset + pieceSize);
                if (closeAfter >= 0 && end > static_cast<std::size_t>(closeAfter)) {
                    end = static_cast<std::size_t>(closeAfter);
                    if (end > offset) {
                        sink.write(body.data() + offset, end - offset);
                    }
                    return false; // drop the connection with the body unfinished
                }
                if (offset > 0 && pieceDelayMs > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pieceDelayMs));
                }
                sink.write(body.data() + offset, end - offset);
                return true;
            });
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_held;
    std::map<std::string, Answer> m_answers;
    std::vector<Received> m_received;
};

/// A listening socket that never accepts: connections complete (the kernel's backlog) and the
/// request is taken in, but no answer ever comes.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket = -1;
    int m_port = 0;
};

/// A loopback URL where nothing listens: connections are refused.
inline std::string refusingUrl() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe); // bound but never listening: the port is free again and refuses
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

} // namespace loopback
