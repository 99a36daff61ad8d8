#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace server {

/// One accepted keep-alive connection as the HTTP library reads and writes it. It lives as long
/// as the connection: bytes read past one request (a client sending ahead) wait for the next,
/// and the read buffer is reused. The socket is non-blocking: the connection loop reads what has
/// arrived with `fill` and sends an answer with `sendSome` without waiting, while the library's
/// reads and writes (`read`, `write`, `flush`) wait for the socket up to the time-outs. What a
/// request's answer writes is gathered and goes out in one send, so the client wakes once per
/// answer.
class ConnectionStream : public httplib::Stream {
public:
    /// What a send without waiting achieved.
    enum class Sent { All, Partly, Failed };

    /// Takes `socket` (closed with the stream) and makes it non-blocking; `remoteIp`/`remotePort`
    /// as accepted, `localIp`/`localPort` the listening address; reads and sends give up after
    /// `readTimeoutMicros` / `writeTimeoutMicros` without progress.
    ConnectionStream(int socket, std::string remoteIp, int remotePort, std::string localIp,
                     int localPort, long long readTimeoutMicros, long long writeTimeoutMicros);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    /// True when read bytes are waiting, or the socket becomes readable within the read time-out.
    bool is_readable() const override;
    /// True while the connection has not failed a send.
    bool is_writable() const override;
    /// Up to `size` bytes of the request; 0 when the client closed, -1 on a failure or time-out.
    ssize_t read(char* ptr, std::size_t size) override;
    /// Adds `size` bytes to the answer being gathered (sent early only when it grows large).
    ssize_t write(const char* ptr, std::size_t size) override;
    /// The client's address as accepted.
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    /// The server's address of the connection.
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    /// The socket.
    socket_t socket() const override { return m_socket; }

    /// Sends what was gathered, waiting for the socket up to the send time-out; false when the
    /// client is gone or stopped reading.
    bool flush();
    /// Sends as much of what was gathered as the socket takes now; the rest stays for the next
    /// call.
    Sent sendSome();
    /// Reads what has arrived into the buffer without waiting: the bytes read, 0 when the client
    /// closed, -1 when nothing was there, -2 on a failure or with the buffer full.
    ssize_t fill();
    /// True when the socket may hold bytes not read yet: the last read took all it had room
    /// for.
    bool mayHaveMore() const { return m_mayHaveMore; }
    /// The bytes read and not yet taken by a request.
    std::string_view buffered() const {
        return {m_readBuffer.data() + m_readStart, m_readEnd - m_readStart};
    }
    /// Takes `size` buffered bytes (a request answered without the library).
    void consume(std::size_t size);
    /// Room the read buffer has for one request's bytes.
    std::size_t capacity() const { return m_readBuffer.size(); }
    /// Adds `bytes` to the answer being gathered (taking them when nothing is gathered yet).
    void gather(std::string& bytes) {
        if (m_answer.empty()) {
            m_answer.swap(bytes);
        } else {
            m_answer.append(bytes);
        }
    }
    /// True when bytes of a next request were already read.
    bool hasBufferedInput() const { return m_readStart < m_readEnd; }
    /// True when the answer gathered refuses a request whose end could not be told (malformed,
    /// or a body too large to read): what follows it on the connection cannot be trusted to
    /// start a request.
    bool answerLosesFraming() const;
    /// The client's address.
    const std::string& remoteIp() const { return m_remoteIp; }

    /// Answer bytes gathered beyond which `write` sends at once.
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    /// Size of the read buffer, in bytes.
    static constexpr std::size_t kReadBufferBytes = 16 * 1024;

private:
    /// Waits up to `micros` for the socket to be ready for `events`; false on a time-out.
    bool await(short events, long long micros) const;

    int m_socket;
    std::string m_remoteIp;
    int m_remotePort;
    std::string m_localIp;
    int m_localPort;
    long long m_readTimeoutMicros;
    long long m_writeTimeoutMicros;
    bool m_failed = false;
    bool m_mayHaveMore = false;
    std::string m_readBuffer;
    std::size_t m_readStart = 0;
    std::size_t m_readEnd = 0;
    std::string m_answer;
    /// Bytes of `m_answer` already sent.
    std::size_t m_answerSent = 0;
};

} // namespace server
