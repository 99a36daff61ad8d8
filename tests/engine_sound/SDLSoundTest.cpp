// SDL2_mixer sound backend, run against SDL's dummy audio driver (ctest sets
// SDL_AUDIODRIVER=dummy): the mixer runs for real, it just writes nowhere.

#include "engine/backends/SDLSound.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::SDLSound;

namespace {

/// Writes a mono 16-bit PCM WAV file holding a sine tone.
void writeTone(const fs::path& path, double seconds, double hertz = 440.0) {
    // The samples are mono and 16-bit, so the other sizes follow from this rate. The count is cut
    // to a whole number: 0.05 s gives 1102 samples from 1102.5, which makes 2204 data bytes.
    constexpr std::uint32_t kRate = 22050;
    const auto samples = std::uint32_t(seconds * kRate);
    std::vector<std::int16_t> data(samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        data[i] = std::int16_t(8000 * std::sin(2 * M_PI * hertz * i / kRate));
    }
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Copies the value's bytes in host order, which matches WAV's little-endian fields on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 36 bytes of remaining header plus the
    // samples. For a 0.05 s tone that is 36 + 2204 = 2240.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three must agree
    // with the mono 16-bit data, so a change to stereo has to touch them as well as the channel
    // count and dataBytes.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(dataBytes));
}

/// Waits for something the mixer thread does in its own time; false after a generous limit.
template <typename Condition> bool eventually(Condition condition) {
    // A steady clock keeps the limit right even if the system time is changed during the wait. The
    // condition is tested before the clock, so it gets at least one try and one last try after the
    // final sleep.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Gives each test a fresh player and a fresh recording platform, while the sound files are written
// once for the whole suite. A log line or cached effect in one test therefore cannot change the
// counts in another.
class SDLSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A real sound card is not needed, nor wanted: keep the tests silent wherever they run.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The process id keeps test processes that run at the same time from sharing a directory,
        // where one would delete the files of another.
        s_dir = fs::temp_directory_path() / ("velorak-sound-" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "sfx");
        writeTone(s_dir / "sfx" / "beep.wav", 0.05);
        writeTone(s_dir / "sfx" / "hum.wav", 1.0, 220.0);
        writeTone(s_dir / "music.wav", 2.0, 330.0);
        writeTone(s_dir / "jingle.wav", 0.1, 660.0);
        // This file exists but cannot be decoded, while "sfx/missing.wav" is never created, so the
        // tests can tell the two kinds of load failure apart.
        std::ofstream(s_dir / "broken.wav") << "not a sound file";
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // Passing an error code stops remove_all from throwing, so a failed cleanup does not fail
        // the suite.
        fs::remove_all(s_dir, ignored);
    }

    void SetUp() override {
        // The platform goes in before the player is built, so that log lines from opening the
        // device are recorded too. The old resource root must be read before it is replaced, since
        // TearDown puts it back.
        engine::Platform::setCurrent(&m_platform);
        m_savedRoot = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(s_dir.string());
        engine::FileUtils::getInstance()->setPopupNotify(false);
        m_sound = std::make_unique<SDLSound>();
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs and
        // restores the shared settings.
        ASSERT_TRUE(m_sound->isOpen()) << "the dummy audio driver did not open; is "
                                          "SDL_AUDIODRIVER=dummy set?";
    }
    void TearDown() override {
        // The player goes first, while the platform and the resource root it was working with are
        // still in place. The platform pointer is cleared last because m_platform dies with this
        // fixture object.
        m_sound.reset();
        engine::FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        engine::FileUtils::getInstance()->setPopupNotify(true);
        engine::Platform::setCurrent(nullptr);
    }

    // Static because GoogleTest creates a new fixture object for each test, while the directory
    // must last for the whole suite.
    static inline fs::path s_dir;
    engine::NullPlatform m_platform;
    std::string m_savedRoot;
    std::unique_ptr<SDLSound> m_sound;
};

TEST_F(SDLSoundTest, EffectIdsAreDistinctAndStopOnlyTheirOwnPlay) {
    // Both plays loop, so neither can end by itself and upset the checks below.
    const unsigned first = m_sound->playEffect("sfx/hum.wav", true);
    const unsigned second = m_sound->playEffect("sfx/hum.wav", true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_sound->cachedEffectCount(), 1u) << "one chunk per path";
    EXPECT_TRUE(m_sound->isEffectActive(first));
    EXPECT_TRUE(m_sound->isEffectActive(second));

    m_sound->stopEffect(first);
    EXPECT_FALSE(m_sound->isEffectActive(first));
    EXPECT_TRUE(m_sound->isEffectActive(second));

    // The freed channel goes to the next play; the old id must not reach it.
    const unsigned third = m_sound->playEffect("sfx/hum.wav", true);
    m_sound->stopEffect(first);
    m_sound->pauseEffect(first);
    // Two checks are needed: a stray stop would show in the active state, a stray pause in the
    // paused state.
    EXPECT_TRUE(m_sound->isEffectActive(third));
    EXPECT_FALSE(m_sound->isEffectPaused(third));
}

TEST_F(SDLSoundTest, OneShotEndsByItselfWhileALoopKeepsPlaying) {
    const unsigned loop = m_sound->playEffect("sfx/beep.wav", true);
    const unsigned once = m_sound->playEffect("sfx/beep.wav", false);
    // Without this check, a play that never started could pass for one that had already ended.
    ASSERT_NE(once, 0u);
    EXPECT_TRUE(eventually([&] { return !m_sound->isEffectActive(once); }));
    EXPECT_TRUE(m_sound->isEffectActive(loop)) << "a 50 ms loop has wrapped many times by now";
}

TEST_F(SDLSoundTest, PauseResumeAndStopByIdAndForAll) {
    const unsigned a = m_sound->playEffect("sfx/hum.wav", true);
    const unsigned b = m_sound->playEffect("sfx/beep.wav", true);

    // Only one of the two is paused, so the other shows that the call does not reach beyond its
    // id.
    m_sound->pauseEffect(a);
    EXPECT_TRUE(m_sound->isEffectPaused(a));
    EXPECT_FALSE(m_sound->isEffectPaused(b));
    m_sound->resumeEffect(a);
    EXPECT_FALSE(m_sound->isEffectPaused(a));

    m_sound->pauseAllEffects();
    EXPECT_TRUE(m_sound->isEffectPaused(a));
    EXPECT_TRUE(m_sound->isEffectPaused(b));
    m_sound->resumeAllEffects();
    EXPECT_FALSE(m_sound->isEffectPaused(a));
    EXPECT_FALSE(m_sound->isEffectPaused(b));

    m_sound->stopAllEffects();
    EXPECT_FALSE(m_sound->isEffectActive(a));
    EXPECT_FALSE(m_sound->isEffectActive(b));
    EXPECT_NE(m_sound->playEffect("sfx/beep.wav"), 0u) << "plays again after stop all";
}

TEST_F(SDLSoundTest, MoreEffectsThanChannelsGetMoreChannels) {
    const int before = m_sound->channelCount();
    std::vector<unsigned> ids;
    // Looping plays never give their channel back, so the pool has to grow: starting from 16
    // channels, say, it would have to reach 24.
    for (int i = 0; i < before + 8; ++i) {
        ids.push_back(m_sound->playEffect("sfx/hum.wav", true));
    }
    EXPECT_GE(m_sound->channelCount(), before + 8);
    // Checked only after all the plays have started, so this also shows that growing the pool did
    // not cut off the earlier ones.
    for (unsigned id : ids) {
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(m_sound->isEffectActive(id));
    }
}

TEST_F(SDLSoundTest, UnloadStopsThePlaysOfThatEffect) {
    const unsigned hum = m_sound->playEffect("sfx/hum.wav", true);
    const unsigned beep = m_sound->playEffect("sfx/beep.wav", true);
    m_sound->unloadEffect("sfx/hum.wav");
    EXPECT_FALSE(m_sound->isEffectActive(hum));
    EXPECT_TRUE(m_sound->isEffectActive(beep));
    // Two paths were cached and one was unloaded, so only the beep is left.
    EXPECT_EQ(m_sound->cachedEffectCount(), 1u);
    EXPECT_NE(m_sound->playEffect("sfx/hum.wav", true), 0u) << "loads again when played";
}

TEST_F(SDLSoundTest, MissingOrBrokenEffectsPlayNothingAndAreReportedOnce) {
    // Three rounds with two bad files make six failed plays but must give only two reports. The
    // empty name returns 0 as well and adds no report of its own.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_sound->playEffect("sfx/missing.wav"), 0u);
        EXPECT_EQ(m_sound->playEffect("broken.wav"), 0u);
        EXPECT_EQ(m_sound->playEffect(""), 0u);
    }
    int reports = 0;
    for (const std::string& line : m_platform.logLines()) {
        reports += line.find("could not be loaded") != std::string::npos;
    }
    EXPECT_EQ(reports, 2) << "one line per bad file, not one per play";
    // Neither 0 nor an id that was never handed out may do harm. No play succeeded in this test,
    // so 12345 belongs to nothing.
    m_sound->stopEffect(0);
    m_sound->stopEffect(12345);
}

TEST_F(SDLSoundTest, PreloadedEffectsAreDecodedAheadAndPlayLikeAnyOther) {
    // Drops whatever was logged while the player opened, so the counts below start from the
    // preloads.
    m_platform.clearRecords();
    for (const char* name :
         {"sfx/hum.wav", "sfx/beep.wav", "broken.wav", "sfx/missing.wav", "sfx/hum.wav"}) {
        m_sound->preloadEffect(name);
    }
    auto reports = [&] {
        int count = 0;
        for (const std::string& line : m_platform.logLines()) {
            count += line.find("could not be loaded") != std::string::npos;
        }
        return count;
    };
    EXPECT_EQ(reports(), 1) << "a missing file is reported when it is preloaded";
    // Five preloads name four different paths, as the hum is asked for twice. The broken and the
    // missing file keep an entry too.
    EXPECT_EQ(m_sound->cachedEffectCount(), 4u) << "one entry per path, decoded or not yet";

    const unsigned hum = m_sound->playEffect("sfx/hum.wav", true);
    EXPECT_NE(hum, 0u);
    EXPECT_TRUE(m_sound->isEffectActive(hum));
    EXPECT_EQ(m_sound->playEffect("broken.wav"), 0u);
    EXPECT_EQ(m_sound->playEffect("broken.wav"), 0u);
    // The missing file's report plus one for the broken file, although that was played twice.
    EXPECT_EQ(reports(), 2) << "a broken one when it is first played, once";
    m_sound->unloadEffect("sfx/beep.wav"); // whether its decoding has finished or not
    // The hum, the broken file and the missing file remain.
    EXPECT_EQ(m_sound->cachedEffectCount(), 3u);
    EXPECT_NE(m_sound->playEffect("sfx/beep.wav"), 0u);

    // Gone before anything was played: what was decoded ahead is freed (the leak checker
    // watches), what was not is given up.
    m_sound.reset();
    // The reset above has to come first: make_unique builds the new player before the assignment
    // lets go of the old one, and SDL_mixer's state is shared by the whole process. TearDown then
    // destroys this player straight after its preloads.
    m_sound = std::make_unique<SDLSound>();
    m_sound->preloadEffect("sfx/hum.wav");
    m_sound->preloadEffect("sfx/beep.wav");
}

TEST_F(SDLSoundTest, VolumesAreKeptWithinZeroToOne) {
    struct Case {
        float set;
        float expected;
    };
    // Values in range come back unchanged, and those outside go to the nearer end. NaN needs a
    // case of its own because it compares false with both limits, so a plain clamp would let it
    // through.
    const Case cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f},
                          {0.0f, 0.0f},   {3.0f, 1.0f},
                          {-1.0f, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        m_sound->setEffectsVolume(c.set);
        m_sound->setBackgroundMusicVolume(c.set);
        EXPECT_EQ(m_sound->getEffectsVolume(), c.expected) << c.set;
        EXPECT_EQ(m_sound->getBackgroundMusicVolume(), c.expected) << c.set;
    }
    // Channels allocated after the volume was set get it too (checked by playing on them).
    m_sound->setEffectsVolume(0.5f);
    // All of these loop, so none gives up its channel and the pool must hold at least 40 at once.
    for (int i = 0; i < 40; ++i) {
        EXPECT_NE(m_sound->playEffect("sfx/hum.wav", true), 0u);
    }
    EXPECT_EQ(m_sound->getEffectsVolume(), 0.5f);
}

TEST_F(SDLSoundTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(m_sound->isBackgroundMusicPlaying());
    m_sound->resumeBackgroundMusic(); // nothing paused: stays silent
    EXPECT_FALSE(m_sound->isBackgroundMusicPlaying());

    m_sound->playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(m_sound->isBackgroundMusicPlaying());
    m_sound->pauseBackgroundMusic();
    // A paused track counts as not playing, though it is still there to be resumed.
    EXPECT_FALSE(m_sound->isBackgroundMusicPlaying());
    m_sound->resumeBackgroundMusic();
    EXPECT_TRUE(m_sound->isBackgroundMusicPlaying());
    m_sound->stopBackgroundMusic();
    EXPECT_FALSE(m_sound->isBackgroundMusicPlaying());
    m_sound->resumeBackgroundMusic(); // a stopped track does not come back
    EXPECT_FALSE(m_sound->isBackgroundMusicPlaying());

    // A track that cannot load leaves the playing one alone.
    m_sound->playBackgroundMusic("music.wav", true);
    m_sound->playBackgroundMusic("missing.mp3", true);
    EXPECT_TRUE(m_sound->isBackgroundMusicPlaying());
    // Preloading another track does not cut off the one playing.
    m_sound->preloadBackgroundMusic("jingle.wav");
    EXPECT_TRUE(m_sound->isBackgroundMusicPlaying());

    // Not looping: the track ends by itself.
    m_sound->playBackgroundMusic("jingle.wav", false);
    EXPECT_TRUE(m_sound->isBackgroundMusicPlaying());
    // The track before it was looping, so this would time out if the jingle had not taken its
    // place.
    EXPECT_TRUE(eventually([&] { return !m_sound->isBackgroundMusicPlaying(); }));
}

// Does not use the fixture, whose SetUp insists on an open device. It sets up its own platform and
// puts the environment back itself.
TEST(SDLSoundWithoutDevice, StaysSilentAndSaysSoOnce) {
    engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv. After this, the pointer only
    // tells whether the variable was set at all.
    const std::string savedDriver = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner block ends the player's life before the log is counted, so anything it logged
        // while closing would count too.
        SDLSound sound;
        EXPECT_FALSE(sound.isOpen());
        sound.preloadEffect("sfx/beep.wav");
        const unsigned id = sound.playEffect("sfx/beep.wav", true);
        // A silent play returns 0, and that same id then goes through pause, resume and stop, as a
        // caller that never checks it would do.
        EXPECT_EQ(id, 0u);
        sound.pauseEffect(id);
        sound.resumeEffect(id);
        sound.stopEffect(id);
        sound.pauseAllEffects();
        sound.resumeAllEffects();
        sound.stopAllEffects();
        sound.unloadEffect("sfx/beep.wav");
        sound.playBackgroundMusic("music.wav");
        sound.pauseBackgroundMusic();
        sound.resumeBackgroundMusic();
        EXPECT_FALSE(sound.isBackgroundMusicPlaying());
        sound.setEffectsVolume(0.3f);
        // Exact equality needs the float itself to be kept: 0.3 is not a whole number of
        // SDL_mixer's 128 volume steps, and 38/128 would read back as 0.296875.
        EXPECT_EQ(sound.getEffectsVolume(), 0.3f) << "settings are still remembered";
        EXPECT_EQ(sound.channelCount(), 0);
    }
    if (saved != nullptr) {
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    // Done before the assertion below, which leaves the function on failure and would otherwise
    // keep a pointer to a dead local.
    engine::Platform::setCurrent(nullptr);
    // One line covers opening and all the calls above, so the effect and music requests added
    // none. It is an ASSERT because the next line reads element 0.
    ASSERT_EQ(platform.logLines().size(), 1u);
    EXPECT_NE(platform.logLines()[0].find("playing silently"), std::string::npos);
}

} // namespace
