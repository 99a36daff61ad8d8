#pragma once

#include <functional>
#include <string>
#include <vector>

/// Numbered jobs (rides of a level set, say) run side by side on worker processes forked from
/// the tool, each worker taking the next job not yet taken. Every job's output text and what
/// it wrote to standard error come back in job order, so a run prints the same whatever the
/// number of workers and whichever finished first. A worker starts as a copy of the tool at the
/// moment of `run` (everything loaded so far is shared) and ends without running the tool's
/// clean-up. Jobs must not need each other's effects. A job whose worker died (a crash, a
/// signal) is run again in the tool itself, after saying so on standard error.
class ForkedJobs {
public:
    /// One job: its number in, its output text back.
    using Job = std::function<std::string(int index)>;

    /// Most workers `run` starts.
    static constexpr int kMaxWorkers = 64;

    /// Processors this process may run on (at least 1).
    static int availableProcessors();

    /// Runs `job(0)` … `job(count - 1)` on up to `workers` worker processes and returns the
    /// outputs by index; each job's standard error is written to this process's standard error
    /// in job order. With one worker or one job the jobs run here, one after another; so they
    /// do, after a message, when other threads run in this process (forking would copy their
    /// locks, not them). `tool` starts the messages.
    static std::vector<std::string> run(const std::string& tool, int count, int workers,
                                        const Job& job);
};
