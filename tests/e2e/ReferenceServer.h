#pragma once

// The reference game server as the end-to-end suites start it: a velorak-server process on
// loopback at a port of its own choosing.

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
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
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string db = "sqlite:" + m_databasePath;
        std::vector<const char*> argv = {
            VELORAK_SERVER_PROGRAM, "--db",         db.c_str(), "--listen",
            "127.0.0.1:0",          "--access-log", "off"};
        for (const std::string& option : m_options) {
            argv.push_back(option.c_str());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, VELORAK_SERVER_PROGRAM, &actions, nullptr,
                                        const_cast<char* const*>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (spawned != 0) {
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
