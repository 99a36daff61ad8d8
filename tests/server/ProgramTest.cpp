/*
 * Runs the built server program as a separate process and checks what can be seen from outside:
 * exit codes, messages, HTTP answers and the access log. Runs that end by themselves go through
 * runServer, which collects output and exit code from a shell command. The long-running case forks
 * instead, because it needs the child's pid to send SIGTERM. There the child reports its port in
 * its first output line, and the test reads that line before it connects.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct ProgramRun {
    // Stays -1 when there is no exit code to report: popen failed or the command did not exit
    // normally.
    int exitCode = -1;
    std::string output;
};

// Runs velorak-server with `arguments` to its end; standard error joins the output.
ProgramRun runServer(const std::string& arguments) {
    std::string command = std::string(VELORAK_SERVER_PROGRAM) + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run;
    char buffer[512];
    // Reads until end of file, so pclose below finds the output drained. A line longer than 511
    // characters arrives in pieces that the append joins again.
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe)) {
        run.output += buffer;
    }
    int status = pipe ? pclose(pipe) : -1;
    // pclose returns a wait status, not the exit code, so the macros must unpack it. The -1 of a
    // failed popen does not count as a normal exit and stays -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Program, CommandLine) {
    struct Case {
        std::string arguments;
        int exitCode;
        const char* says;
    };
    std::string missingDir = "/nonexistent-velorak-dir/x.db";
    // Exit code 2 goes with a rejected option, address or config file, 1 with a well-formed
    // address whose database cannot be opened, 0 with the help text.
    const Case cases[] = {
        {"--help", 0, "--db ADDRESS"},
        {"--frobnicate 1", 2, "unknown option --frobnicate"},
        {"--listen nowhere", 2, "--listen: expected HOST:PORT"},
        {"--threads 0", 2, "--threads"},
        {"--db mysql://x", 2, "unknown database address"},
        {"--db sqlite:" + missingDir, 1, "the database is unavailable"},
        {"--db postgresql://postgres@127.0.0.1:1/none?connect_timeout=2", 1,
         "the database is unavailable"},
        {"--config /nonexistent-velorak.conf", 2, "cannot read config file"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runServer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST(Program, ServesUntilSigtermThenStopsCleanly) {
    std::string dir = (std::filesystem::temp_directory_path() / "velorak-program-XXXXXX");
    // mkdtemp replaces the X characters inside the string itself, so from here on `dir` names the
    // real directory.
    ASSERT_TRUE(mkdtemp(dir.data()));
    std::string config = dir + "/server.conf";
    {
        // Port 0 lets the system choose a free port; 420 is the value the login answer must show
        // further down.
        std::FILE* file = std::fopen(config.c_str(), "w");
        std::fprintf(file,
                     "# a community server\nlisten = 127.0.0.1:0\nseconds-per-life = 420\n"
                     "access-log = %s/access.log\n",
                     dir.c_str());
        std::fclose(file);
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        std::string db = "sqlite:" + dir + "/v.db";
        execl(VELORAK_SERVER_PROGRAM, VELORAK_SERVER_PROGRAM, "--config", config.c_str(), "--db",
              db.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit keeps the forked copy from running the test
        // program's exit handlers.
        _exit(127);
    }
    // The parent must drop its write end, or fgets would wait forever if the child died before
    // printing a line.
    close(out[1]);
    std::FILE* output = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof(line), output));
    std::string listening = line;
    ASSERT_EQ(listening.rfind("listening on 127.0.0.1:", 0), 0u) << listening;
    int port = std::stoi(listening.substr(std::string("listening on 127.0.0.1:").size()));

    httplib::Client client("127.0.0.1", port);
    httplib::Result login = client.Post("/user/login/v1.0", "deviceid=d1&nickname=N&userid=0",
                                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_NE(login->body.find("\"SYS_LIFETIME_CONF\":420"), std::string::npos) << login->body;
    // The 13 skips SESSION_ID (10 characters) and the three characters `":"` after it; the id is
    // the 32 characters that follow.
    std::string session = login->body.substr(login->body.find("SESSION_ID") + 13, 32);

    kill(child, SIGTERM);
    int status = 0;
    // Waiting for the exit comes before reading the log, so the child has finished writing it.
    waitpid(child, &status, 0);
    // A process killed by the signal would fail here; the server has to handle SIGTERM and exit
    // with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(output);

    // One line per request, and no session id in it.
    std::FILE* log = std::fopen((dir + "/access.log").c_str(), "r");
    ASSERT_TRUE(log);
    std::string text;
    while (std::fgets(line, sizeof(line), log)) {
        text += line;
    }
    std::fclose(log);
    EXPECT_NE(text.find("POST /user/login/v1.0 200 status=1"), std::string::npos) << text;
    EXPECT_EQ(text.find(session), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
