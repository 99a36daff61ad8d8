#pragma once

/// A moment in whole seconds since the Unix epoch kept under a key of the engine's stored
/// settings that has always held a 32-bit integer ("SANDBOX_SKIP_SECONDS"). Values up to
/// 2^31 − 1 (January 2038) are still written as that integer, so stores written by earlier
/// versions and their readers keep working; later moments are written as whole seconds in a
/// double, which holds them exactly. A negative integer can only be a later moment that a
/// 32-bit writer wrapped, and reads as that moment (good until 2106).
class BKEpochSetting {
public:
    /// Seconds since the epoch under `key`; `defaultSeconds` when the key is absent.
    static long long read(const char* key, long long defaultSeconds = 0);
    /// Stores `seconds` under `key` (not flushed); moments before 1 s after the epoch are stored
    /// as 1, since 0 reads as "never set".
    static void write(const char* key, long long seconds);

    BKEpochSetting() = delete;
};
