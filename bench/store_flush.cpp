// What storing a finish costs: the writes a finish makes (the run's recording, best time, record
// mark, stars, the level it opens, the ad count) through the game's progress setters in one
// batch, flushed to the real settings store in the writable directory (the system's temporary
// directory: set TMPDIR to put it on another disk). Arguments: 0 a player's store (the log
// synced at each flush), 1 a tool's throw-away store (no disk sync). Each iteration stores a
// new finish; time is per flush, with the median, the 90th percentile and the slowest flush
// (flush_p50_us, flush_p90_us, flush_max_us).
//
// BM_FinishStoredAgain: the same finish once more, which changes no stored value: the flush
// writes nothing.

#include "MXInfo.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/// A recording about as long as a 30-second run's.
constexpr std::size_t kRecordingBytes = 24000;

/// Stores finish `n` of level 1-5 (each one a new best) in one flush.
void storeFinish(int n) {
    const MXInfo::Batch batch;
    MXInfo::setAloneVideoStr(0, 4, std::string(kRecordingBytes, char('a' + n % 26)));
    MXInfo::setBestTimeOfLevel(0, 4, 2000 - n % 1000);
    MXInfo::setIsBreakRecord(0, 4, n % 2 == 0);
    MXInfo::setStarNumOfLevel(0, 4, 1 + n % 3);
    MXInfo::unlockLevel(0, 5);
    engine::UserDefault::sharedUserDefault()->setIntegerForKey("aloneEnterCount", n);
}

/// A store in a fresh writable directory for the length of one benchmark.
class BenchStore {
public:
    explicit BenchStore(engine::UserDefault::Durability durability) {
        engine::Platform::setCurrent(&m_platform);
        engine::UserDefault::setSharedDurability(durability);
        engine::UserDefault::sharedUserDefault();
    }
    ~BenchStore() {
        engine::UserDefault::purgeSharedUserDefault();
        engine::UserDefault::setSharedDurability(engine::UserDefault::Durability::Synced);
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

private:
    engine::NullPlatform m_platform;
};

engine::UserDefault::Durability durabilityOf(const benchmark::State& state) {
    return state.range(0) == 0 ? engine::UserDefault::Durability::Synced
                               : engine::UserDefault::Durability::Unsynced;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty()) {
        return;
    }
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double share) {
        return seconds[std::min(seconds.size() - 1,
                                static_cast<std::size_t>(share * double(seconds.size())))];
    };
    state.counters["flush_p50_us"] = at(0.5) * 1e6;
    state.counters["flush_p90_us"] = at(0.9) * 1e6;
    state.counters["flush_max_us"] = seconds.back() * 1e6;
}

void BM_FinishStored(benchmark::State& state) {
    const BenchStore store(durabilityOf(state));
    std::vector<double> seconds;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storeFinish(++n);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportPercentiles(state, seconds);
    state.SetLabel(state.range(0) == 0 ? "synced" : "unsynced");
}
BENCHMARK(BM_FinishStored)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FinishStoredAgain(benchmark::State& state) {
    const BenchStore store(engine::UserDefault::Durability::Synced);
    storeFinish(1);
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storeFinish(1);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportPercentiles(state, seconds);
}
BENCHMARK(BM_FinishStoredAgain)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
