/*
 * Exercises NullSound, a sound backend whose bookkeeping can be read back: the active effects, the
 * current music, the volumes and a log of calls. The id and music tests each drive a fresh
 * NullSound, so ids and log positions count from the start. The first test works on the shared
 * current sound instead and has to put the built-in one back before it ends.
 */
#include "engine/Sound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::NullSound;

TEST(SoundTest, NullSoundIsTheDefaultAndCanBeReplaced) {
    engine::Sound& builtIn = engine::Sound::current();
    EXPECT_NE(dynamic_cast<NullSound*>(&builtIn), nullptr);
    NullSound mine;
    engine::Sound::setCurrent(&mine);
    EXPECT_EQ(&engine::Sound::current(), &mine);
    // Null brings the built-in sound back. Without this step the shared pointer would outlive
    // mine, which is a local of this test.
    engine::Sound::setCurrent(nullptr);
    EXPECT_EQ(&engine::Sound::current(), &builtIn);
}

TEST(SoundTest, EffectsGetIncreasingIdsAndFollowPauseResumeStop) {
    NullSound sound;
    sound.preloadEffect("es_move.wav");
    const unsigned engineLoop = sound.playEffect("es_move.wav", true);
    const unsigned star = sound.playEffect("star.wav");
    const unsigned crash = sound.playEffect("moto_exp.mp3");
    EXPECT_EQ(engineLoop, 1u);
    EXPECT_EQ(star, 2u);
    EXPECT_EQ(crash, 3u);
    // A play that answers 0 takes no number from the sequence: the next one, further down, gets 4.
    EXPECT_EQ(sound.playEffect(""), 0u);

    sound.pauseEffect(crash);
    sound.finishOneShots(); // the star has played out; the paused crash and the loop remain
    ASSERT_EQ(sound.activeEffects().size(), 2u);
    EXPECT_EQ(sound.activeEffects()[0].id, engineLoop);
    EXPECT_TRUE(sound.activeEffects()[1].paused);

    sound.pauseAllEffects();
    sound.resumeEffect(engineLoop);
    EXPECT_FALSE(sound.activeEffects()[0].paused);
    EXPECT_TRUE(sound.activeEffects()[1].paused);
    sound.resumeAllEffects();
    EXPECT_FALSE(sound.activeEffects()[1].paused);

    sound.stopEffect(engineLoop);
    ASSERT_EQ(sound.activeEffects().size(), 1u);
    EXPECT_EQ(sound.activeEffects()[0].id, crash);
    sound.stopEffect(999); // unknown ids are ignored
    sound.stopAllEffects();
    EXPECT_TRUE(sound.activeEffects().empty());
    EXPECT_EQ(sound.playEffect("star.wav"), 4u); // ids are never reused

    const auto& calls = sound.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "preloadEffect");
    EXPECT_EQ(calls[1].op, "playEffect");
    EXPECT_EQ(calls[1].path, "es_move.wav");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_EQ(calls[1].id, 1u);
    EXPECT_EQ(calls.back().op, "playEffect");
}

TEST(SoundTest, MusicAndVolumes) {
    NullSound sound;
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    sound.resumeBackgroundMusic(); // nothing started: stays silent
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());

    sound.playBackgroundMusic("main_bg.mp3");
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    EXPECT_EQ(sound.currentMusic(), "main_bg.mp3");
    EXPECT_TRUE(sound.calls().back().loop);
    sound.pauseBackgroundMusic();
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    sound.resumeBackgroundMusic();
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    // Stop differs from pause: after it, resume has nothing to bring back.
    sound.stopBackgroundMusic();
    sound.resumeBackgroundMusic();
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());

    struct VolumeCase {
        float set, expected;
    };
    // Volumes are held to 0 … 1, so 1.5 becomes 1 and -1 becomes 0. NaN must turn into 0, since
    // NaN equals nothing, not even itself.
    for (const VolumeCase c : {VolumeCase{0.5f, 0.5f}, VolumeCase{1.5f, 1.0f},
                               VolumeCase{-1.0f, 0.0f}, VolumeCase{std::nanf(""), 0.0f}}) {
        sound.setEffectsVolume(c.set);
        sound.setBackgroundMusicVolume(c.set);
        EXPECT_EQ(sound.getEffectsVolume(), c.expected);
        EXPECT_EQ(sound.getBackgroundMusicVolume(), c.expected);
        EXPECT_EQ(sound.calls().back().op, "setBackgroundMusicVolume");
        // The log holds the volume after limiting, not the one asked for. The music setter runs
        // last, so its entry is at the back.
        EXPECT_EQ(sound.calls().back().volume, c.expected);
    }
    sound.clearCalls();
    EXPECT_TRUE(sound.calls().empty());
}

} // namespace
