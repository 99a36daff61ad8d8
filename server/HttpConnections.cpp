#include "HttpConnections.h"

#include "ConnectionStream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

namespace {

constexpr long long kMicrosPerSecond = 1000000;
constexpr std::int64_t kMillisPerSecond = 1000;
// A pause before accepting again when the process is out of file descriptors, in ms.
constexpr int kAcceptRetryMillis = 10;
// Events one loop thread takes from the kernel at once.
constexpr int kEventsPerWait = 64;
// How often idle connections are looked at for their time-outs, in ms (while stopping: for the
// idle ones to close).
constexpr int kSweepMillis = 500;
constexpr int kStopSweepMillis = 20;
// The wait of a loop that serves one connection on the calling thread, in ms.
constexpr int kSingleWaitMillis = 50;
// The tag of the loops' wake-up event; connections' tags never reach it.
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0};
// Bits of a connection's state besides its generation.
constexpr std::uint64_t kArmed = 1;
constexpr std::uint64_t kEventCame = 2;
constexpr int kGenerationShift = 2;
// Longest header line a quick request may have, in bytes.
constexpr std::size_t kQuickLineBytes = 4096;

// Set on the threads of the task queue: a request they meet needs no hand-off.
thread_local bool t_onWorker = false;

void numericAddress(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (length > 0 &&
        getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host),
                    service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

bool isTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// A request line as the library takes one: a method, a target and an HTTP/1.x version.
bool looksLikeRequestLine(std::string_view line) {
    const std::size_t method = line.find(' ');
    if (method == std::string_view::npos || method == 0) {
        return false;
    }
    const std::size_t target = line.find(' ', method + 1);
    if (target == std::string_view::npos || target == method + 1) {
        return false;
    }
    const std::string_view version = line.substr(target + 1);
    return version == "HTTP/1.1" || version == "HTTP/1.0";
}

// The library's reason phrases of the statuses a quick answer may have.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

} // namespace

/// One open connection. Whoever owns it (the loop thread that took its event, a worker, the
/// thread that answers its quick request) alone touches its stream and plain members; it is
/// handed on through `state`.
struct HttpConnections::Connection {
    /// The generation (shifted by `kGenerationShift`), `kArmed` while the loop waits for it,
    /// `kEventCame` when its event came before it was armed.
    std::atomic<std::uint64_t> state{0};
    /// When the wait it was armed for ends, in ms of the steady clock.
    std::atomic<std::int64_t> deadline{0};
    /// Armed with nothing read of a next request (closed at once by a stop).
    std::atomic<bool> idle{false};
    /// The client has shut its side (or the socket failed): its end of input is to be read.
    std::atomic<bool> hangUp{false};
    /// The quick request's hand-over: its handler is running, has returned, or the answer came.
    std::atomic<int> quick{0};
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool registered = false;
    bool eof = false;
    /// Waits for room to send the rest of an answer.
    bool sending = false;
    /// An event was taken while sending: bytes may have come, and no edge will tell again.
    bool readFirst = false;
    bool closeAfterSend = false;
    /// The quick request in flight closes the connection once answered.
    bool quickClose = false;
    std::size_t requestsLeft = 0;
    std::unique_ptr<ConnectionStream> stream;
    /// The quick request's answer, framed.
    std::string quickAnswer;
};

namespace {

// What a quick request's hand-over word holds.
constexpr int kQuickRunning = 0;
constexpr int kQuickReturned = 1;
constexpr int kQuickAnswered = 2;

} // namespace

HttpConnections::~HttpConnections() {
    if (m_listenSocket >= 0) {
        ::close(m_listenSocket);
    }
    if (m_slots) {
        for (std::uint32_t slot = 0; slot < kMaxConnections; ++slot) {
            delete m_slots[slot].load();
        }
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

void HttpConnections::setQuickPost(std::string path, QuickHandler handler) {
    m_quickPath = "POST " + path + " HTTP/1.1";
    m_quick = std::move(handler);
}

std::int64_t HttpConnections::nowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HttpConnections::serve() {
    if (m_listenSocket < 0) {
        return;
    }
    if (!m_slots) {
        m_slots.reset(new std::atomic<Connection*>[kMaxConnections]());
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wakeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeTag;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeEvent, &wake);
    m_loopsEnd = false;
    m_queue.reset(new_task_queue());
    std::vector<std::thread> loops;
    for (int i = 0; i < kLoopThreads; ++i) {
        loops.emplace_back([this] { runLoop(false); });
    }
    std::thread sweeper([this] { sweepLoop(); });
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
        open(socket, client, length);
    }
    m_serving = false;
    // Every connection finishes the request it is answering; idle ones are closed by the
    // sweeper.
    {
        std::unique_lock lock(m_sweepMutex);
        m_sweepWake.notify_all();
        m_sweepWake.wait(lock, [this] { return m_open.load() == 0; });
        m_loopsEnd = true;
        m_sweepWake.notify_all();
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wakeEvent, &one, sizeof(one));
    for (std::thread& loop : loops) {
        loop.join();
    }
    sweeper.join();
    m_queue->shutdown();
    m_queue.reset();
    ::close(m_wakeEvent);
    ::close(m_epoll);
    m_wakeEvent = -1;
    m_epoll = -1;
    std::lock_guard lock(m_listenMutex);
    ::close(m_listenSocket);
    m_listenSocket = -1;
}

void HttpConnections::stopServing() {
    {
        std::lock_guard lock(m_listenMutex);
        m_stopping = true;
        if (m_listenSocket >= 0) {
            // Ends the accept under way (the socket is closed when `serve()` returns).
            ::shutdown(m_listenSocket, SHUT_RDWR);
        }
    }
    std::lock_guard lock(m_sweepMutex);
    m_sweepWake.notify_all();
}

void HttpConnections::serveConnected(int socket) {
    if (!m_slots) {
        m_slots.reset(new std::atomic<Connection*>[kMaxConnections]());
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_loopsEnd = false;
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        length = 0;
    }
    if (open(socket, peer, length)) {
        runLoop(true);
    }
    ::close(m_epoll);
    m_epoll = -1;
}

bool HttpConnections::open(int socket, const sockaddr_storage& client, socklen_t clientLength) {
    int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    std::uint32_t slot;
    {
        std::lock_guard lock(m_slotsMutex);
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else if (m_slotsUsed < kMaxConnections) {
            slot = m_slotsUsed;
        } else {
            ::close(socket);
            return false;
        }
    }
    Connection* connection = m_slots[slot].load(std::memory_order_acquire);
    if (!connection) {
        connection = new Connection;
        connection->slot = slot;
        m_slots[slot].store(connection, std::memory_order_release);
    }
    if (slot == m_slotsUsed) {
        // Published after the slot's connection: the sweeper never meets an empty used slot.
        m_slotsUsed.store(slot + 1, std::memory_order_release);
    }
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
    connection->stream = std::make_unique<ConnectionStream>(
        socket, std::move(remoteIp), remotePort, std::move(localIp), localPort,
        read_timeout_sec_ * kMicrosPerSecond + read_timeout_usec_,
        write_timeout_sec_ * kMicrosPerSecond + write_timeout_usec_);
    connection->registered = false;
    connection->hangUp.store(false, std::memory_order_relaxed);
    connection->eof = false;
    connection->sending = false;
    connection->readFirst = false;
    connection->closeAfterSend = false;
    connection->requestsLeft = keep_alive_max_count_;
    m_open.fetch_add(1);
    if (m_stopping) {
        close(*connection);
        return false;
    }
    // Registered once, edge-triggered: every arrival of bytes (or room to send) is an event,
    // whoever has the connection then; nothing is asked of the kernel per request.
    connection->idle.store(true, std::memory_order_relaxed);
    connection->deadline.store(nowMillis() + static_cast<std::int64_t>(keep_alive_timeout_sec_) *
                                                 kMillisPerSecond,
                               std::memory_order_relaxed);
    const std::uint64_t owned = std::uint64_t{connection->generation} << kGenerationShift;
    // Set before the connection is handed on: from here on its owner may be any thread.
    connection->registered = true;
    connection->state.store(owned | kArmed, std::memory_order_release);
    epoll_event wanted{};
    wanted.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    wanted.data.u64 = (std::uint64_t{connection->generation} << 32) | connection->slot;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &wanted) != 0) {
        std::uint64_t armed = owned | kArmed;
        if (connection->state.compare_exchange_strong(armed, owned, std::memory_order_acq_rel)) {
            close(*connection);
        }
        return false;
    }
    return true;
}

void HttpConnections::runLoop(bool untilIdle) {
    epoll_event events[kEventsPerWait];
    while (!m_loopsEnd) {
        const int count =
            epoll_wait(m_epoll, events, kEventsPerWait, untilIdle ? kSingleWaitMillis : -1);
        if (count < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == kWakeTag) {
                continue;
            }
            if (Connection* connection = claim(events[i].data.u64, events[i].events)) {
                ready(*connection);
            }
        }
        if (untilIdle) {
            if (count == 0) {
                sweep(false);
            }
            if (m_open.load() == 0) {
                break;
            }
        }
    }
}

HttpConnections::Connection* HttpConnections::claim(std::uint64_t tag, std::uint32_t events) {
    const auto slot = static_cast<std::uint32_t>(tag);
    const auto generation = static_cast<std::uint32_t>(tag >> 32);
    if (slot >= kMaxConnections) {
        return nullptr;
    }
    Connection* connection = m_slots[slot].load(std::memory_order_acquire);
    if (!connection) {
        return nullptr;
    }
    const std::uint64_t owned = std::uint64_t{generation} << kGenerationShift;
    std::uint64_t state = connection->state.load(std::memory_order_acquire);
    if ((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 &&
        (state & ~(kArmed | kEventCame)) == owned) {
        // The end of its input may have come with bytes read already: no edge follows it, so
        // the owner must read once more before it waits.
        connection->hangUp.store(true, std::memory_order_release);
    }
    for (;;) {
        if ((state & ~(kArmed | kEventCame)) != owned) {
            // An event of a connection closed since.
            return nullptr;
        }
        if ((state & kArmed) != 0) {
            if (connection->state.compare_exchange_weak(state, owned, std::memory_order_acq_rel)) {
                return connection;
            }
        } else if ((state & kEventCame) != 0 ||
                   connection->state.compare_exchange_weak(state, owned | kEventCame,
                                                           std::memory_order_acq_rel)) {
            // Its owner looks at the socket again before it hands the connection back.
            return nullptr;
        }
    }
}

bool HttpConnections::handBack(Connection& connection) {
    const bool idle = !connection.sending && !connection.stream->hasBufferedInput();
    const std::int64_t waitMillis =
        connection.sending ? static_cast<std::int64_t>(write_timeout_sec_) * kMillisPerSecond +
                                 write_timeout_usec_ / kMillisPerSecond
        : idle ? static_cast<std::int64_t>(keep_alive_timeout_sec_) * kMillisPerSecond
               : static_cast<std::int64_t>(read_timeout_sec_) * kMillisPerSecond +
                     read_timeout_usec_ / kMillisPerSecond;
    connection.deadline.store(nowMillis() + waitMillis, std::memory_order_relaxed);
    connection.idle.store(idle, std::memory_order_relaxed);
    const std::uint64_t owned = std::uint64_t{connection.generation} << kGenerationShift;
    std::uint64_t expected = owned;
    if (connection.state.compare_exchange_strong(expected, owned | kArmed,
                                                 std::memory_order_acq_rel)) {
        return true;
    }
    // An event came while this thread had it: the socket has something new.
    connection.state.store(owned, std::memory_order_relaxed);
    return false;
}

bool HttpConnections::waitForBytes(Connection& connection) {
    for (;;) {
        if (!connection.stream->mayHaveMore() && !connection.readFirst &&
            !connection.hangUp.load(std::memory_order_acquire) && handBack(connection)) {
            return false;
        }
        connection.readFirst = false;
        const ssize_t got = connection.stream->fill();
        if (got == -2) {
            close(connection);
            return false;
        }
        if (got == 0) {
            connection.eof = true;
        }
        if (got >= 0) {
            return true;
        }
        // Nothing there after all: wait for the next event.
        connection.hangUp.store(false, std::memory_order_relaxed);
    }
}

void HttpConnections::ready(Connection& connection) {
    if (!connection.sending) {
        readReady(connection);
        return;
    }
    // The event may have been bytes of a next request as well as room to send.
    connection.readFirst = true;
    if (sendRest(connection)) {
        advance(connection);
    }
}

bool HttpConnections::sendRest(Connection& connection) {
    for (;;) {
        switch (connection.stream->sendSome()) {
        case ConnectionStream::Sent::Partly:
            connection.sending = true;
            if (handBack(connection)) {
                return false;
            }
            // Room to send, or bytes of a next request: both are looked at.
            connection.readFirst = true;
            continue;
        case ConnectionStream::Sent::All:
            connection.sending = false;
            if (!connection.closeAfterSend) {
                return true;
            }
            break;
        case ConnectionStream::Sent::Failed:
            break;
        }
        close(connection);
        return false;
    }
}

void HttpConnections::close(Connection& connection) {
    if (connection.registered) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.stream->socket(), nullptr);
        connection.registered = false;
    }
    connection.stream.reset();
    connection.quickAnswer = std::string();
    ++connection.generation;
    connection.state.store(std::uint64_t{connection.generation} << kGenerationShift,
                           std::memory_order_release);
    {
        std::lock_guard lock(m_slotsMutex);
        m_freeSlots.push_back(connection.slot);
    }
    // Last: once no connection is open, the server may be taken down.
    std::lock_guard lock(m_sweepMutex);
    if (m_open.fetch_sub(1) == 1) {
        m_sweepWake.notify_all();
    }
}

void HttpConnections::readReady(Connection& connection) {
    if (connection.stream->buffered().size() < connection.stream->capacity()) {
        const ssize_t got = connection.stream->fill();
        if (got == 0) {
            connection.eof = true;
        } else if (got == -2) {
            close(connection);
            return;
        }
    }
    advance(connection);
}

HttpConnections::Framing HttpConnections::frame(const Connection& connection,
                                                std::size_t& headBytes, std::size_t& bodyBytes) {
    const std::string_view bytes = connection.stream->buffered();
    const bool full = bytes.size() >= connection.stream->capacity();
    // The request line first: what cannot start a request goes to the library at once, to be
    // refused as it always is.
    std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) {
        return full ? Framing::Library : Framing::Incomplete;
    }
    const bool crlf = lineEnd > 0 && bytes[lineEnd - 1] == '\r';
    const std::string_view requestLine = bytes.substr(0, crlf ? lineEnd - 1 : lineEnd);
    if (!crlf || !looksLikeRequestLine(requestLine)) {
        return Framing::Library;
    }
    const bool health = requestLine == "GET /health HTTP/1.1";
    const bool quick = m_quick && requestLine == m_quickPath;
    bool simple = true;
    bool sawLength = false;
    bool sawType = false;
    bool sawConnection = false;
    std::uint64_t length = 0;
    std::size_t at = lineEnd + 1;
    for (;;) {
        lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            return full ? Framing::Library : Framing::Incomplete;
        }
        if (lineEnd == at || bytes[lineEnd - 1] != '\r') {
            // A bare line feed: the library takes the rest.
            if (lineEnd == at) {
                return Framing::Library;
            }
            simple = false;
            at = lineEnd + 1;
            continue;
        }
        const std::string_view line = bytes.substr(at, lineEnd - 1 - at);
        at = lineEnd + 1;
        if (line.empty()) {
            break;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 || line.size() > kQuickLineBytes) {
            simple = false;
            continue;
        }
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        for (char c : name) {
            if (!isTokenCharacter(c)) {
                simple = false;
            }
        }
        for (char c : value) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                simple = false;
            }
        }
        if (equalsIgnoringCase(name, "Content-Length")) {
            if (sawLength || value.empty() || value.size() > 18) {
                return Framing::Library;
            }
            for (char c : value) {
                if (c < '0' || c > '9') {
                    return Framing::Library;
                }
                length = length * 10 + static_cast<std::uint64_t>(c - '0');
            }
            sawLength = true;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding") ||
                   equalsIgnoringCase(name, "Expect")) {
            // Bodies the library reads in its own way, and answers it sends before the body.
            return Framing::Library;
        } else if (equalsIgnoringCase(name, "Content-Type")) {
            simple = simple && !sawType;
            sawType = true;
        } else if (equalsIgnoringCase(name, "Connection")) {
            simple = simple && !sawConnection;
            sawConnection = true;
        } else if (!equalsIgnoringCase(name, "Host") && !equalsIgnoringCase(name, "User-Agent") &&
                   !equalsIgnoringCase(name, "Accept")) {
            // Headers the library may act on (ranges, encodings, ...): its answer is its own.
            simple = false;
        }
    }
    if (length > connection.stream->capacity() - at) {
        // The library reads a body that does not fit the buffer (or refuses it).
        return Framing::Library;
    }
    if (bytes.size() < at + length) {
        return Framing::Incomplete;
    }
    headBytes = at;
    bodyBytes = static_cast<std::size_t>(length);
    if (health && simple && length == 0) {
        return Framing::Health;
    }
    if (quick && simple && length <= payload_max_length_) {
        return Framing::Quick;
    }
    return Framing::Library;
}

void HttpConnections::advance(Connection& connection) {
    for (;;) {
        if (!connection.stream->hasBufferedInput() || connection.requestsLeft == 0) {
            if (connection.eof || m_stopping || connection.requestsLeft == 0) {
                close(connection);
                return;
            }
            if (!waitForBytes(connection)) {
                return;
            }
            continue;
        }
        std::size_t headBytes = 0;
        std::size_t bodyBytes = 0;
        Framing framing = frame(connection, headBytes, bodyBytes);
        if (framing == Framing::Incomplete) {
            if (!connection.eof) {
                if (!waitForBytes(connection)) {
                    return;
                }
                continue;
            }
            // The library reads what is there and answers or closes as it always has.
            framing = Framing::Library;
        }
        if (framing == Framing::Quick) {
            const QuickStart started = runQuick(connection, headBytes, bodyBytes);
            if (started == QuickStart::Later) {
                return;
            }
            if (started == QuickStart::Declined) {
                framing = Framing::Library;
            }
        }
        if (framing == Framing::Health ||
            (framing == Framing::Library && (t_onWorker || !m_queue))) {
            runLibrary(connection);
        } else if (framing == Framing::Library) {
            // Its handler may wait for the store: a thread of the task queue takes it.
            Connection* handed = &connection;
            m_queue->enqueue([this, handed] {
                t_onWorker = true;
                runLibrary(*handed);
                if (sendRest(*handed)) {
                    advance(*handed);
                }
            });
            return;
        }
        if (!sendRest(connection)) {
            return;
        }
    }
}

void HttpConnections::runLibrary(Connection& connection) {
    const bool closing = connection.requestsLeft == 1 || m_stopping;
    bool closedByClient = false;
    static const std::function<void(httplib::Request&)> noSetup = [](httplib::Request&) {};
    const bool answered = process_request(*connection.stream, closing, closedByClient, noSetup);
    --connection.requestsLeft;
    connection.closeAfterSend =
        !answered || closedByClient || closing || connection.stream->answerLosesFraming();
}

HttpConnections::QuickStart HttpConnections::runQuick(Connection& connection, std::size_t headBytes,
                                                      std::size_t bodyBytes) {
    const std::string_view bytes = connection.stream->buffered();
    const std::string_view head = bytes.substr(0, headBytes);
    std::string_view type;
    bool closeAsked = false;
    // The head was checked by `frame`: one header a line, each "Name: value".
    for (std::size_t at = head.find('\n') + 1; at < headBytes;) {
        const std::size_t end = head.find('\n', at);
        const std::string_view line = head.substr(at, end - 1 - at);
        at = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        const std::string_view name = line.substr(0, colon);
        if (equalsIgnoringCase(name, "Content-Type")) {
            type = value;
        } else if (equalsIgnoringCase(name, "Connection")) {
            closeAsked = value == "close";
        }
    }
    const std::string_view body = bytes.substr(headBytes, bodyBytes);
    connection.quickClose = closeAsked || connection.requestsLeft == 1 || m_stopping;
    connection.quick.store(kQuickRunning, std::memory_order_relaxed);
    const QuickRequest request{type, body, connection.stream->remoteIp(),
                               std::chrono::steady_clock::now()};
    if (!m_quick(request, Reply(*this, connection.slot))) {
        return QuickStart::Declined;
    }
    // Taken before the answer may go on with the connection (the bytes stay where they are
    // until the connection next reads, which it does not while the request is answered).
    connection.stream->consume(headBytes + bodyBytes);
    --connection.requestsLeft;
    if (connection.quick.exchange(kQuickReturned, std::memory_order_acq_rel) != kQuickAnswered) {
        // The answer comes later; its thread goes on with the connection.
        return QuickStart::Later;
    }
    connection.stream->gather(connection.quickAnswer);
    return QuickStart::Answered;
}

void HttpConnections::Reply::send(int httpStatus, std::string_view contentType,
                                  std::string_view body) const {
    Connection& connection = *m_server->m_slots[m_slot].load(std::memory_order_acquire);
    // After these refusals the library closes the connection, and says so.
    const bool refusalCloses =
        httpStatus == 400 || httpStatus == 413 || httpStatus == 414 || httpStatus == 431;
    const bool closing = connection.quickClose || refusalCloses;
    std::string& out = connection.quickAnswer;
    out.clear();
    out.append("HTTP/1.1 ").append(std::to_string(httpStatus)).append(" ");
    out.append(reasonPhrase(httpStatus)).append("\r\n");
    if (closing) {
        out.append("Connection: close\r\n");
    }
    out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    out.append("Content-Type: ").append(contentType).append("\r\n");
    if (!closing) {
        out.append("Keep-Alive: timeout=")
            .append(std::to_string(m_server->keep_alive_timeout_sec_))
            .append(", max=")
            .append(std::to_string(m_server->keep_alive_max_count_))
            .append("\r\n");
    }
    out.append("\r\n").append(body);
    connection.closeAfterSend = closing;
    if (connection.quick.exchange(kQuickAnswered, std::memory_order_acq_rel) != kQuickReturned) {
        // Answered before the handler returned: its thread sends it.
        return;
    }
    connection.stream->gather(connection.quickAnswer);
    if (m_server->sendRest(connection)) {
        m_server->advance(connection);
    }
}

void HttpConnections::sweep(bool stopping) {
    const std::int64_t now = nowMillis();
    const std::uint32_t used = m_slotsUsed.load(std::memory_order_acquire);
    for (std::uint32_t slot = 0; slot < used; ++slot) {
        Connection* connection = m_slots[slot].load(std::memory_order_acquire);
        if (!connection) {
            continue;
        }
        std::uint64_t state = connection->state.load(std::memory_order_acquire);
        if ((state & kArmed) == 0) {
            continue;
        }
        const bool idleAtStop = stopping && connection->idle.load(std::memory_order_relaxed);
        if (!idleAtStop && connection->deadline.load(std::memory_order_relaxed) > now) {
            continue;
        }
        if (connection->state.compare_exchange_strong(state, state & ~kArmed,
                                                      std::memory_order_acq_rel)) {
            // Waited too long (or idle at a stop): closed without an answer, as the library
            // closes a connection that times out.
            close(*connection);
        }
    }
}

void HttpConnections::sweepLoop() {
    std::unique_lock lock(m_sweepMutex);
    while (!m_loopsEnd) {
        m_sweepWake.wait_for(
            lock, std::chrono::milliseconds(m_stopping ? kStopSweepMillis : kSweepMillis));
        if (m_loopsEnd) {
            break;
        }
        lock.unlock();
        sweep(m_stopping);
        lock.lock();
    }
}

} // namespace server
