#pragma once

#include <httplib.h>

#include <string>

namespace server {

/// One accepted keep-alive connection as the HTTP library reads and writes it. It lives as long
/// as the connection: bytes read past one request (a client sending ahead) wait for the next,
/// and the read buffer is reused. What a request's answer writes is gathered and goes out in one
/// send by `flush()`, so the client wakes once per answer. Reads block in the kernel with the
/// socket's receive time-out; nothing polls before each read or write.
class ConnectionStream : public httplib::Stream {
public:
    /// Takes `socket` (closed with the stream); `remoteIp`/`remotePort` as accepted,
    /// `localIp`/`localPort` the listening address; reads and sends give up after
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

    /// Sends what was gathered; false when the client is gone or stopped reading.
    bool flush();
    /// True when bytes of a next request were already read.
    bool hasBufferedInput() const { return m_readStart < m_readEnd; }
    /// True when the answer gathered refuses a request whose end could not be told (malformed,
    /// or a body too large to read): what follows it on the connection cannot be trusted to
    /// start a request.
    bool answerLosesFraming() const;
    /// Waits up to `timeoutMillis` for a next request; false when none came (or the connection
    /// was shut down).
    bool awaitRequest(int timeoutMillis) const;

    /// Answer bytes gathered beyond which `write` sends at once.
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    /// Size of the read buffer, in bytes.
    static constexpr std::size_t kReadBufferBytes = 16 * 1024;

private:
    int m_socket;
    std::string m_remoteIp;
    int m_remotePort;
    std::string m_localIp;
    int m_localPort;
    long long m_readTimeoutMicros;
    bool m_failed = false;
    std::string m_readBuffer;
    std::size_t m_readStart = 0;
    std::size_t m_readEnd = 0;
    std::string m_answer;
};

} // namespace server
