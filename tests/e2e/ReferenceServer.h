#pragma once

// The reference game server as the end-to-end suites start it: a velorak-server process on
// loopback at a port of its own choosing.

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

/// One velorak-server process on 127.0.0.1 at a port it picks, over a SQLite file.
class ReferenceServer {
public:
    /// A server over the SQLite file at `databasePath`; `options` are more of its command-line
    /// options ("--latest-version", "9.0" …).
    explicit ReferenceServer(std::string databasePath, std::vector<std::string> options = {})
        : m_databasePath(std::move(databasePath)), m_options(std::move(options)) {}
    ~ReferenceServer() { stop(); }
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    /// Starts the server and waits for its "listening on HOST:PORT" line; false when it did not
    /// come up.
    bool start() {
        int output[2];
        if (::pipe(output) != 0) {
            return false;
        }
        const std::string db = "sqlite:" + m_databasePath;
        std::vector<const char*> argv = {
            VELORAK_SERVER_PROGRAM, "--db",         db.c_str(), "--listen",
            "127.0.0.1:0",          "--access-log", "off"};
        for (const std::string& option : m_options) {
            argv.push_back(option.c_str());
        }
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // The child: only system calls until exec. The server goes when the test process
            // goes, even when it crashes: a server left behind would hold the test's output
            // open and keep the test runner waiting.
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == parent) {
                ::execve(VELORAK_SERVER_PROGRAM, const_cast<char* const*>(argv.data()), environ);
            }
            ::_exit(127);
        }
        ::close(output[1]);
        if (m_pid < 0) {
            ::close(output[0]);
            m_pid = -1;
            return false;
        }
        FILE* in = ::fdopen(output[0], "r");
        char line[256];
        std::string url;
        while (url.empty() && std::fgets(line, sizeof line, in) != nullptr) {
            const std::string text(line);
            const std::string prefix = "listening on ";
            if (text.rfind(prefix, 0) == 0) {
                url = "http://" +
                      text.substr(prefix.size(), text.find_last_not_of("\r\n") + 1 - prefix.size());
            }
        }
        std::fclose(in); // the server's later output goes to a closed pipe: it prints no more
        m_url = url;
        return !m_url.empty();
    }

    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    const std::string& url() const { return m_url; }

private:
    std::string m_databasePath;
    std::vector<std::string> m_options;
    pid_t m_pid = -1;
    std::string m_url;
};
