#pragma once

#include <string>

/// The player's progress through the levels, one stored setting per value (s = scene index
/// 0 … 3, l = level index within the scene). Every setter flushes the store at once, unless a
/// `Batch` is open. Indices outside their range raise the assertion box; the operation then goes
/// on with them.
class MXInfo {
public:
    /// While a batch lives the setters leave their values unflushed; when the outermost batch
    /// ends, everything set meanwhile is flushed in one transaction, so a crash keeps all of it
    /// or none (a finish: recording, best time, record mark, stars and the level it opens).
    class Batch {
    public:
        /// When the outermost batch's flush is made.
        enum class Flush {
            /// At its end: the values are durable when it ends.
            Now,
            /// Started at its end and finished on the store's own thread, so the moment it
            /// ends does not wait for the disk; `waitUntilStored` waits for it.
            InBackground,
        };
        explicit Batch(Flush flush = Flush::Now);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Flush m_flush;
    };

    /// Waits until a batch flushed in the background is on disk; false (with a log message)
    /// when it could not be written, and then its values are flushed with the next flush.
    static bool waitUntilStored();

    /// Whether the level is open (its "Lock" key is not set; a missing key reads as open).
    static bool isLevelUnlocked(int s, int l);
    static void unlockLevel(int s, int l);
    /// A scene is open when its first level is.
    static bool isSceneUnlocked(int s);
    /// Opens the scene's first level. Opening scene 1 changes the life period, so the full-lives
    /// reminder is planned again.
    static void unlockScene(int s);
    /// Opens what passing (or skipping) level l of scene s opens: the next level of its track,
    /// or the next scene after the track's last level. Special levels open nothing.
    static void unlockNextLevel(int s, int l);
    /// Whether the level is on its scene's special track (odd index, except scene 0's first ten).
    static bool isSpecialLevel(int s, int l);

    /// Stars of the level, 0 … 3.
    static int getStarNumOfLevel(int s, int l);
    /// Stores the stars as given; keeping the better value is the caller's rule.
    static void setStarNumOfLevel(int s, int l, int stars);
    /// Best time in frames of 1/60 s; 61440 means none yet (0 when the key is missing).
    static int getBestTimeOfLevel(int s, int l);
    static void setBestTimeOfLevel(int s, int l, int frames);
    /// Recording of the level's best run (empty when none).
    static std::string getAloneVideoStr(int s, int l);
    static void setAloneVideoStr(int s, int l, const std::string& recording);
    /// Whether the level has not been opened in the race screen yet.
    static bool isFirstPlay(int s, int l);
    static void setIsFirstPlay(int s, int l, bool firstPlay);
    /// Whether the level's last finished run beat its best time.
    static bool isBreakRecord(int s, int l);
    static void setIsBreakRecord(int s, int l, bool breakRecord);
    /// Level index last started in the scene.
    static int getLevelIndexOfScene(int s);
    static void setLevelIndexOfScene(int s, int l);
    /// Scene index last started.
    static int getSceneIndex();
    static void setSceneIndex(int s);
    /// Number of levels of the scene with at least one star.
    static int getCompletedLeveOfScene(int s);

    /// Ad pacing after a level ends: counts ended levels and shows a cached interstitial ad once
    /// enough levels and seconds have passed since the last one; otherwise asks the host to
    /// cache one.
    static void aloneLoadChartBoost();

    /// Stored-setting key of a per-level value: "level%d%02d" + what ("Lock", "Star" …).
    static std::string levelKey(int s, int l, const char* what);
};
