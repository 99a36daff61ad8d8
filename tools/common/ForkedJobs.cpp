/*
 * Splits numbered jobs over forked children that draw their numbers from one atomic counter in
 * shared memory and report back over a pipe each. The parent polls the pipes, cuts whole messages
 * out of the bytes and files each outcome under its job number, then reaps the children and runs
 * in-process whatever has no outcome. The counter must be mapped before the first fork. Pipes are
 * drained or closed before the wait, because a child blocked on a full pipe would not exit.
 */
#include "ForkedJobs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// What a worker sends for each job: this header, then the output, then the standard error.
struct MessageHeader {
    // Sent as raw bytes, since both ends are copies of one process and share its layout. With 5
    // bytes of output and 3 of errors, a message takes 12 + 5 + 3 = 20 bytes.
    std::int32_t index;
    std::uint32_t outputBytes;
    std::uint32_t errorBytes;
};

struct Outcome {
    // Tells a job that returned empty text from one that never reported.
    bool done = false;
    std::string output;
    std::string errors;
};

/// Threads of this process; -1 when it cannot be told.
int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            // Skips the 8 characters of "Threads:"; atoi passes over the blank space before the
            // number.
            return std::atoi(line.c_str() + 8);
        }
    }
    return -1;
}

// A pipe may accept only part of the data, so this loops over the rest; a size of 0 succeeds
// without a write.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void writeErrors(const std::string& errors) {
    if (!errors.empty()) {
        std::fwrite(errors.data(), 1, errors.size(), stderr);
        std::fflush(stderr);
    }
}

/// Runs `job` with its standard error caught in `errors` (left on standard error when no
/// temporary file can be made).
std::string runCaught(const ForkedJobs::Job& job, int index, std::string& errors) {
    // Standard error is redirected at descriptor level, so writes that bypass stdio are caught
    // too. A file, unlike a pipe, needs nobody reading while the job runs.
    std::FILE* capture = std::tmpfile();
    const int saved = capture != nullptr ? ::dup(STDERR_FILENO) : -1;
    if (saved < 0) {
        if (capture != nullptr) {
            std::fclose(capture);
        }
        return job(index);
    }
    // Text already buffered belongs to the old destination and must leave before the switch; the
    // flush after the job likewise puts its text into the file before the switch back.
    std::fflush(stderr);
    ::dup2(::fileno(capture), STDERR_FILENO);
    std::string output = job(index);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file position with `capture`, which therefore stands
    // after the job's last write.
    std::rewind(capture);
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) {
        errors.append(buffer, got);
    }
    std::fclose(capture);
    return output;
}

/// A worker: takes the next job until none is left, sends each outcome down `out`, and ends
/// without the tool's clean-up.
[[noreturn]] void work(int out, std::atomic<int>* next, int count, const ForkedJobs::Job& job) {
    // fetch_add returns the old value, so no two workers get the same number. Each worker stops on
    // a number past the end: 3 jobs and 2 workers leave the counter at 5.
    for (int index = next->fetch_add(1); index < count; index = next->fetch_add(1)) {
        std::string errors;
        const std::string output = runCaught(job, index, errors);
        const MessageHeader header{index, static_cast<std::uint32_t>(output.size()),
                                   static_cast<std::uint32_t>(errors.size())};
        // The header goes first because its sizes tell the reader where the two texts end. A job
        // whose message is cut short stays undone in the parent and is run there.
        if (!writeAll(out, reinterpret_cast<const char*>(&header), sizeof header) ||
            !writeAll(out, output.data(), output.size()) ||
            !writeAll(out, errors.data(), errors.size())) {
            ::_exit(1);
        }
    }
    // _exit does not flush stdio, so buffered text would be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

/// Complete messages at the front of `buffer` into `outcomes`; returns false on a message that
/// makes no sense.
bool takeMessages(std::string& buffer, std::vector<Outcome>& outcomes) {
    std::size_t at = 0;
    while (buffer.size() - at >= sizeof(MessageHeader)) {
        MessageHeader header{};
        // Copied out because a header can start at an unaligned offset in the buffer.
        std::memcpy(&header, buffer.data() + at, sizeof header);
        const std::size_t body = static_cast<std::size_t>(header.outputBytes) + header.errorBytes;
        // The rest of this message is still to come. With 30 bytes held and a first message of 20,
        // the next pass finds 10 bytes, fewer than a header, and they wait for the next read.
        if (buffer.size() - at - sizeof header < body) {
            break;
        }
        if (header.index < 0 || static_cast<std::size_t>(header.index) >= outcomes.size()) {
            return false;
        }
        Outcome& outcome = outcomes[static_cast<std::size_t>(header.index)];
        const char* data = buffer.data() + at + sizeof header;
        outcome.output.assign(data, header.outputBytes);
        outcome.errors.assign(data + header.outputBytes, header.errorBytes);
        outcome.done = true;
        at += sizeof header + body;
    }
    buffer.erase(0, at);
    return true;
}

// The parent's view of one child: `fd` is the pipe's read end, -1 once closed, and `buffer` holds
// bytes not yet taken as messages.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
};

} // namespace

int ForkedJobs::availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts just the processors this process is allowed to use; the fallback
    // counts those online in the whole system.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::vector<std::string> ForkedJobs::run(const std::string& tool, int count, int workers,
                                         const Job& job) {
    count = std::max(count, 0);
    std::vector<std::string> outputs(static_cast<std::size_t>(count));
    // 8 workers for 3 jobs become 3; no jobs at all still give 1, which means no forking.
    workers = std::clamp(std::min(workers, count), 1, kMaxWorkers);
    // MAP_FAILED doubles as the sign to run everything here: it stays for a single worker, for a
    // thread count other than 1 (unknown included), and when mmap fails.
    void* shared = MAP_FAILED;
    if (workers > 1) {
        const int threads = threadCount();
        if (threads == 1) {
            shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        } else {
            std::fprintf(stderr,
                         "%s: %d threads are running, so the jobs run here one after another\n",
                         tool.c_str(), threads);
        }
    }
    if (shared == MAP_FAILED) {
        for (int index = 0; index < count; ++index) {
            outputs[static_cast<std::size_t>(index)] = job(index);
        }
        return outputs;
    }
    // An atomic built on a lock could keep that lock in private memory, where it would not hold
    // between processes.
    static_assert(std::atomic<int>::is_always_lock_free, "the job counter is shared memory");
    auto* next = new (shared) std::atomic<int>(0);

    // Text still buffered at the fork would be copied into each child and printed again by its
    // flush.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Worker> pool;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        // Close-on-exec keeps programs started by a job from holding the pipe open. On failure the
        // workers already started share all the jobs through the counter.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            break;
        }
        // The parent closes its write end right after the fork: end of file arrives only once no
        // process holds that end.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Drops the read ends inherited from earlier workers, so the parent's close of one
            // really leaves its writer without a reader.
            for (const Worker& other : pool) {
                ::close(other.fd);
            }
            work(fds[1], next, count, job);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        pool.push_back({pid, fds[0], {}});
    }

    std::vector<Outcome> outcomes(static_cast<std::size_t>(count));
    std::size_t printed = 0;
    for (;;) {
        // Rebuilt each round from the pipes still open; the loop ends when none is left.
        std::vector<pollfd> watched;
        for (const Worker& worker : pool) {
            if (worker.fd >= 0) {
                watched.push_back({worker.fd, POLLIN, 0});
            }
        }
        if (watched.empty()) {
            break;
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (const pollfd& ready : watched) {
            // A hang-up also sets revents, unasked, and the read below then returns 0 once the
            // data is used up.
            if (ready.revents == 0) {
                continue;
            }
            Worker& worker = *std::find_if(pool.begin(), pool.end(),
                                           [&](const Worker& w) { return w.fd == ready.fd; });
            char chunk[65536];
            const ssize_t got = ::read(worker.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got > 0) {
                worker.buffer.append(chunk, static_cast<std::size_t>(got));
                if (takeMessages(worker.buffer, outcomes)) {
                    continue;
                }
            }
            ::close(worker.fd); // the end of its messages, or a worker gone wrong
            worker.fd = -1;
        }
        // Prints only the unbroken run of finished jobs. If 0 and 2 are done, 0 is printed and 2
        // waits; when 1 arrives, both follow.
        for (; printed < outcomes.size() && outcomes[printed].done; ++printed) {
            writeErrors(outcomes[printed].errors);
        }
    }
    for (Worker& worker : pool) {
        // Still open only when poll failed; closing it keeps the child from blocking on a full
        // pipe during the wait.
        if (worker.fd >= 0) {
            ::close(worker.fd);
        }
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr,
                         "%s: worker process %d ended by signal %d (%s); its jobs run again "
                         "here\n",
                         tool.c_str(), static_cast<int>(worker.pid), WTERMSIG(status),
                         strsignal(WTERMSIG(status)));
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr,
                         "%s: worker process %d failed (exit status %d); its jobs run "
                         "again here\n",
                         tool.c_str(), static_cast<int>(worker.pid),
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
    }
    ::munmap(shared, sizeof(std::atomic<int>));
    // In job order: the outcomes the workers sent, and the jobs they left undone run here.
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        Outcome& outcome = outcomes[index];
        // Outcomes received before a worker died are kept; only jobs without one run here, writing
        // straight to standard error.
        if (!outcome.done) {
            outputs[index] = job(static_cast<int>(index));
            continue;
        }
        // Errors below `printed` are already out. If only job 1 is missing of three, the loop runs
        // it and then writes the errors of job 2, which keeps job order.
        if (index >= printed) {
            writeErrors(outcome.errors);
        }
        outputs[index] = std::move(outcome.output);
    }
    return outputs;
}
