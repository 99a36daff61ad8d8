// Fuzzes what a client sends on one connection: the bytes, as they come (several requests,
// partial ones, garbage), are read by the server's connection loop and answered by two routes;
// the loop must answer or close, never crash or hang.
#include "HttpConnections.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

server::HttpConnections& routes() {
    static server::HttpConnections* server = [] {
        auto* made = new server::HttpConnections();
        made->set_payload_max_length(1024);
        made->set_keep_alive_max_count(50);
        made->Get("/health", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"RESULT\":{\"STATUS\":1}}", "application/json");
        });
        made->Post(".*", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.body.size()), "text/plain");
        });
        return made;
    }();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        return 0;
    }
    // The whole input is there before the server reads, then the client stops sending; the
    // socket pair's buffers hold more than a fuzz input and its answers.
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t done = ::send(ends[0], data + sent, size - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(done);
    }
    ::shutdown(ends[0], SHUT_WR);
    routes().serveConnected(ends[1]);
    char answer[4096];
    while (::recv(ends[0], answer, sizeof(answer), MSG_DONTWAIT) > 0) {
    }
    ::close(ends[0]);
    return 0;
}
