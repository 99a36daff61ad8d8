#include "ConnectionStream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server {

namespace {

constexpr long long kMicrosPerSecond = 1000000;

void setTimeout(int socket, int option, long long micros) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(micros / kMicrosPerSecond);
    value.tv_usec = static_cast<suseconds_t>(micros % kMicrosPerSecond);
    setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value));
}

} // namespace

ConnectionStream::ConnectionStream(int socket, std::string remoteIp, int remotePort,
                                   std::string localIp, int localPort, long long readTimeoutMicros,
                                   long long writeTimeoutMicros)
    : m_socket(socket), m_remoteIp(std::move(remoteIp)), m_remotePort(remotePort),
      m_localIp(std::move(localIp)), m_localPort(localPort), m_readTimeoutMicros(readTimeoutMicros),
      m_readBuffer(kReadBufferBytes, '\0') {
    // The time-outs live on the socket, so a read or send that waits needs no poll first.
    setTimeout(m_socket, SO_RCVTIMEO, readTimeoutMicros);
    setTimeout(m_socket, SO_SNDTIMEO, writeTimeoutMicros);
}

ConnectionStream::~ConnectionStream() {
    ::close(m_socket);
}

bool ConnectionStream::is_readable() const {
    if (hasBufferedInput()) {
        return true;
    }
    pollfd wanted{m_socket, POLLIN, 0};
    int millis = static_cast<int>(m_readTimeoutMicros / 1000);
    int ready;
    do {
        ready = ::poll(&wanted, 1, millis);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool ConnectionStream::is_writable() const {
    return !m_failed;
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if (!hasBufferedInput()) {
        // The client may be waiting for what was written so far (an interim "100 Continue")
        // before it sends more.
        if (!m_answer.empty() && !flush()) {
            return -1;
        }
        // Large reads (a body) go straight into the caller's memory.
        const bool direct = size >= m_readBuffer.size();
        char* into = direct ? ptr : m_readBuffer.data();
        const std::size_t room = direct ? size : m_readBuffer.size();
        ssize_t got;
        do {
            got = ::recv(m_socket, into, room, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0 || direct) {
            return got;
        }
        m_readStart = 0;
        m_readEnd = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(size, m_readEnd - m_readStart);
    std::memcpy(ptr, m_readBuffer.data() + m_readStart, taken);
    m_readStart += taken;
    return static_cast<ssize_t>(taken);
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
    if (m_failed) {
        return -1;
    }
    m_answer.append(ptr, size);
    if (m_answer.size() >= kFlushBytes && !flush()) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::flush() {
    std::size_t sent = 0;
    while (!m_failed && sent < m_answer.size()) {
        ssize_t done =
            ::send(m_socket, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // Gone, or it read nothing within the send time-out.
            m_failed = true;
            break;
        }
        sent += static_cast<std::size_t>(done);
    }
    m_answer.clear();
    return !m_failed;
}

bool ConnectionStream::answerLosesFraming() const {
    for (const char* status :
         {"HTTP/1.1 400 ", "HTTP/1.1 413 ", "HTTP/1.1 414 ", "HTTP/1.1 431 "}) {
        if (m_answer.compare(0, std::strlen(status), status) == 0) {
            return true;
        }
    }
    return false;
}

bool ConnectionStream::awaitRequest(int timeoutMillis) const {
    if (hasBufferedInput()) {
        return true;
    }
    pollfd wanted{m_socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&wanted, 1, timeoutMillis);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = m_remoteIp;
    port = m_remotePort;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = m_localIp;
    port = m_localPort;
}

} // namespace server
