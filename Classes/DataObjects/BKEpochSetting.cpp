#include "BKEpochSetting.h"

#include "engine/UserDefault.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr long long kInt32Span = 1LL << 32;
/// Largest magnitude read back: far past any clock, well inside a double's exact integers.
constexpr double kLargestSeconds = 1e15;

} // namespace

long long BKEpochSetting::read(const char* key, long long defaultSeconds) {
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    if (!settings->hasKey(key)) {
        return defaultSeconds;
    }
    // Read as a double: it holds both the integer written up to 2038 and the larger values
    // written after, where the integer reader would clamp.
    const double stored = settings->getDoubleForKey(key, static_cast<double>(defaultSeconds));
    if (!std::isfinite(stored) || std::fabs(stored) > kLargestSeconds) {
        return defaultSeconds;
    }
    const auto seconds = static_cast<long long>(std::floor(stored));
    if (seconds < 0 && seconds >= std::numeric_limits<std::int32_t>::min()) {
        return seconds + kInt32Span;
    }
    return seconds;
}

void BKEpochSetting::write(const char* key, long long seconds) {
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    // A negative integer reads back as a wrapped later moment, and 0 means "never set": a clock
    // at or before the epoch is kept as its first second.
    if (seconds < 1) {
        seconds = 1;
    }
    if (seconds <= std::numeric_limits<std::int32_t>::max()) {
        settings->setIntegerForKey(key, static_cast<int>(seconds));
    } else {
        settings->setDoubleForKey(key, static_cast<double>(seconds));
    }
}
