/*
 * Buffers both directions of a non-blocking socket. Input normally lands in a fixed buffer whose
 * unread part lies between `m_readStart` and `m_readEnd`; `read` and `consume` advance the start,
 * and `fill` appends at the end. Output gathers in `m_answer` until `sendSome` has passed it all
 * to the socket, with `flush` repeating that call and waiting in between. A failed send or a send
 * time-out sets `m_failed`, which is never cleared, so later writes are refused.
 */
#include "ConnectionStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server {

namespace {

constexpr long long kMicrosPerMilli = 1000;

} // namespace

ConnectionStream::ConnectionStream(int socket, std::string remoteIp, int remotePort,
                                   std::string localIp, int localPort, long long readTimeoutMicros,
                                   long long writeTimeoutMicros)
    : m_socket(socket), m_remoteIp(std::move(remoteIp)), m_remotePort(remotePort),
      m_localIp(std::move(localIp)), m_localPort(localPort), m_readTimeoutMicros(readTimeoutMicros),
      m_writeTimeoutMicros(writeTimeoutMicros), m_readBuffer(kReadBufferBytes, '\0') {
    const int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags >= 0) {
        fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    }
}

ConnectionStream::~ConnectionStream() {
    ::close(m_socket);
}

bool ConnectionStream::await(short events, long long micros) const {
    pollfd wanted{m_socket, events, 0};
    // Whole milliseconds only, rounded down: 1,500 microseconds wait 1 ms, and 999 give 0, which
    // only checks the socket.
    const int millis = static_cast<int>(micros / kMicrosPerMilli);
    int ready;
    do {
        ready = ::poll(&wanted, 1, millis);
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up also counts as ready, so the `recv` or `send` that follows reports it.
    return ready > 0;
}

bool ConnectionStream::is_readable() const {
    return hasBufferedInput() || await(POLLIN, m_readTimeoutMicros);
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
        if (m_answer.size() > m_answerSent && !flush()) {
            return -1;
        }
        // Large reads (a body) go straight into the caller's memory.
        const bool direct = size >= m_readBuffer.size();
        // With the 16,384-byte buffer, a request for 20,000 bytes goes direct, while one for 100
        // fills the buffer first.
        char* into = direct ? ptr : m_readBuffer.data();
        const std::size_t room = direct ? size : m_readBuffer.size();
        ssize_t got;
        for (;;) {
            got = ::recv(m_socket, into, room, 0);
            if (got >= 0 || errno == EINTR) {
                if (got >= 0) {
                    break;
                }
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !await(POLLIN, m_readTimeoutMicros)) {
                return -1;
            }
        }
        // A read straight into the caller's memory may leave a next request behind it.
        m_mayHaveMore = direct || static_cast<std::size_t>(got) == room;
        if (got == 0 || direct) {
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

ssize_t ConnectionStream::fill() {
    // Bytes move to the front only when the tail has reached the end: with start 16,000 and end
    // 16,384, 384 bytes move and 16,000 become free.
    if (m_readStart == m_readEnd) {
        m_readStart = 0;
        m_readEnd = 0;
    } else if (m_readEnd == m_readBuffer.size() && m_readStart > 0) {
        std::memmove(m_readBuffer.data(), m_readBuffer.data() + m_readStart,
                     m_readEnd - m_readStart);
        m_readEnd -= m_readStart;
        m_readStart = 0;
    }
    // Still full means unread bytes take up everything; a `recv` with no room would return 0 and
    // look like a close.
    if (m_readEnd == m_readBuffer.size()) {
        return -2;
    }
    const std::size_t room = m_readBuffer.size() - m_readEnd;
    ssize_t got;
    do {
        got = ::recv(m_socket, m_readBuffer.data() + m_readEnd, room, 0);
    } while (got < 0 && errno == EINTR);
    m_mayHaveMore = got > 0 && static_cast<std::size_t>(got) == room;
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
    }
    m_readEnd += static_cast<std::size_t>(got);
    return got;
}

void ConnectionStream::consume(std::size_t size) {
    m_readStart += std::min(size, m_readEnd - m_readStart);
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
    if (m_failed) {
        return -1;
    }
    m_answer.append(ptr, size);
    // A successful return means the bytes were gathered, perhaps not yet sent; a later flush may
    // still fail.
    if (m_answer.size() >= kFlushBytes && !flush()) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::flush() {
    Sent sent = sendSome();
    while (sent == Sent::Partly) {
        // The time-out starts afresh after each partial send, so a slow client that keeps reading
        // is not cut off.
        if (!await(POLLOUT, m_writeTimeoutMicros)) {
            // It read nothing within the send time-out.
            m_failed = true;
            m_answer.clear();
            m_answerSent = 0;
            return false;
        }
        sent = sendSome();
    }
    return sent == Sent::All;
}

ConnectionStream::Sent ConnectionStream::sendSome() {
    while (!m_failed && m_answerSent < m_answer.size()) {
        // `MSG_NOSIGNAL` turns a send to a closed connection into an error instead of a SIGPIPE
        // that could end the process.
        ssize_t done = ::send(m_socket, m_answer.data() + m_answerSent,
                              m_answer.size() - m_answerSent, MSG_NOSIGNAL);
        if (done > 0) {
            m_answerSent += static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The sent count stays: with 60,000 of 100,000 bytes taken, the next call starts at
            // offset 60,000.
            return Sent::Partly;
        } else {
            m_failed = true;
        }
    }
    m_answer.clear();
    m_answerSent = 0;
    return m_failed ? Sent::Failed : Sent::All;
}

bool ConnectionStream::answerLosesFraming() const {
    for (const char* status :
         {"HTTP/1.1 400 ", "HTTP/1.1 413 ", "HTTP/1.1 414 ", "HTTP/1.1 431 "}) {
        // Compares only the start of `m_answer`, so it must be asked before a completed send
        // empties it; a shorter or empty answer never matches.
        if (m_answer.compare(0, std::strlen(status), status) == 0) {
            return true;
        }
    }
    return false;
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
