#include "HttpConnections.h"
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servertest {
namespace {

// A raw client connection: what a server sends is read byte for byte.
class RawClient {
public:
    explicit RawClient(int port) : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        m_connected =
            ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(m_socket); }
    bool connected() const { return m_connected; }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The next answer (head and body, by its Content-Length); empty when the server closed first.
    std::string answer() {
        for (;;) {
            std::size_t headEnd = m_pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t length = 0;
                std::size_t field = m_pending.find("Content-Length: ");
                if (field != std::string::npos && field < headEnd) {
                    length = std::stoul(m_pending.substr(field + 16));
                }
                if (m_pending.size() >= headEnd + 4 + length) {
                    std::string whole = m_pending.substr(0, headEnd + 4 + length);
                    m_pending.erase(0, whole.size());
                    return whole;
                }
            }
            if (!receive()) {
                return {};
            }
        }
    }
    // True when the server closed the connection with nothing more sent.
    bool closedByServer() { return m_pending.empty() && !receive() && m_pending.empty(); }

private:
    bool receive() {
        // Large reads: an answer of a few MB comes in a few hundred of them.
        std::vector<char> buffer(64 * 1024);
        ssize_t got = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            return false;
        }
        m_pending.append(buffer.data(), static_cast<std::size_t>(got));
        return true;
    }
    int m_socket;
    bool m_connected = false;
    std::string m_pending;
};

std::string loginWithoutDevice() {
    return "POST /user/login/v1.0 HTTP/1.1\r\nHost: x\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n"
           "deviceid=";
}

// A client may send its next requests before the answers come: each is answered, in order, and
// the connection stays open for more.
TEST(HttpConnections, RequestsSentAheadAreAnsweredInOrder) {
    ServerHarness server(server::ServerConfig{});
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.send(
        "GET /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health/ready HTTP/1.1\r\nHost: x\r\n\r\n" +
        loginWithoutDevice());
    EXPECT_NE(client.answer().find("{\"RESULT\":{\"MSG\":\"ok\",\"STATUS\":1}}"),
              std::string::npos);
    EXPECT_NE(client.answer().find("{\"RESULT\":{\"MSG\":\"ready\",\"STATUS\":1}}"),
              std::string::npos);
    EXPECT_NE(client.answer().find("\"STATUS\":0"), std::string::npos);
    client.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.answer().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

// A request whose end cannot be told is refused with a JSON answer and its connection closed:
// the bytes after it (here a valid request) are never taken for a request of their own.
TEST(HttpConnections, ARequestWithoutFramingIsRefusedAndItsConnectionClosed) {
    server::ServerConfig config;
    config.maxBodyBytes = 1024;
    ServerHarness server(config);
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"no request line", "garbage\r\n\r\n", "HTTP/1.1 400 "},
        {"unknown method", "BREW /health HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 "},
        {"header line too long",
         "GET /health HTTP/1.1\r\nHost: x\r\nX: " + std::string(10000, 'y') + "\r\n\r\n",
         "HTTP/1.1 400 "},
        {"body over the limit",
         "POST /user/login/v1.0 HTTP/1.1\r\nHost: x\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2048\r\n\r\n" +
             std::string(2048, 'a'),
         "HTTP/1.1 413 "},
    };
    for (const Case& c : cases) {
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.send(c.request + "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string answer = client.answer();
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << "\n" << answer;
        EXPECT_NE(answer.find("\"STATUS\":0"), std::string::npos) << c.what << "\n" << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << c.what << "\n"
                                                                               << answer;
        EXPECT_TRUE(client.closedByServer()) << c.what;
    }
}

// A bare connection server on a free loopback port, serving on a thread of its own.
class BareServer {
public:
    explicit BareServer(server::HttpConnections& http) : m_http(http) {
        m_port = http.bind_to_any_port("127.0.0.1");
        http.takeListenSocket();
        m_thread = std::thread([this] { m_http.serve(); });
    }
    ~BareServer() {
        m_http.stopServing();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    server::HttpConnections& m_http;
    int m_port = 0;
    std::thread m_thread;
};

std::string quickPost(const std::string& body) {
    return "POST /quick HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string bodyOf(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : answer.substr(headEnd + 4);
}

// Quick requests are answered later from other threads, one a few MB (more than the socket
// takes at once: the rest goes out as the client reads), one left to the library; with the
// library's own requests between them, all sent at once, every answer comes whole and in order.
TEST(HttpConnections, AnswersGivenLaterByOtherThreadsKeepTheirOrder) {
    constexpr std::size_t kBigBytes = 8 * 1024 * 1024;
    server::HttpConnections http;
    std::vector<std::thread> answering;
    std::mutex answeringMutex;
    http.setQuickPost("/quick", [&](const server::HttpConnections::QuickRequest& request,
                                    const server::HttpConnections::Reply& reply) {
        if (request.body == "decline") {
            return false;
        }
        const std::string body = request.body == "big" ? std::string(kBigBytes, 'x')
                                                       : "quick " + std::string(request.body);
        std::lock_guard lock(answeringMutex);
        answering.emplace_back([reply, body] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            reply.send(200, "text/plain", body);
        });
        return true;
    });
    http.Get("/health", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("health", "text/plain");
    });
    http.Post("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("library", "text/plain");
    });
    {
        BareServer serving(http);
        RawClient client(serving.port());
        ASSERT_TRUE(client.connected());
        client.send(quickPost("big") + "GET /health HTTP/1.1\r\nHost: x\r\n\r\n" +
                    quickPost("decline") + quickPost("small"));
        // Not read for a while: the big answer fills the socket and waits for room, and a next
        // request comes while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.send(quickPost("later"));
        const std::string big = client.answer();
        EXPECT_EQ(big.rfind("HTTP/1.1 200 OK\r\nContent-Length: 8388608\r\n", 0), 0u);
        EXPECT_EQ(bodyOf(big), std::string(kBigBytes, 'x'));
        EXPECT_EQ(bodyOf(client.answer()), "health");
        EXPECT_EQ(bodyOf(client.answer()), "library");
        EXPECT_EQ(client.answer(),
                  "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n"
                  "Keep-Alive: timeout=5, max=5\r\n\r\nquick small");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(bodyOf(client.answer()), "quick later");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    for (std::thread& thread : answering) {
        thread.join();
    }
}

// A connection that sends nothing, or only part of a request, is closed once the keep-alive
// time or the read time-out has passed.
TEST(HttpConnections, AnIdleOrStalledConnectionIsClosedAfterItsTimeOut) {
    server::HttpConnections http;
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(1, 0);
    http.Get("/health", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("health", "text/plain");
    });
    BareServer serving(http);
    for (const std::string& sent : {std::string(), std::string("GET /health HTTP/1.1\r\nHo")}) {
        RawClient client(serving.port());
        ASSERT_TRUE(client.connected());
        if (!sent.empty()) {
            client.send(sent);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.closedByServer()) << sent;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << sent;
    }
}

} // namespace
} // namespace servertest
