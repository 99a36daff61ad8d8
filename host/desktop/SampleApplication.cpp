/*
 * Sets up the director, starts the looping music and then hands over the sample scene; the two
 * background callbacks stop and restart frames and music as a pair.
 */
#include "SampleApplication.h"

#include "SampleLayer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sound.h"

namespace {
constexpr engine::Size kDesignSize{480, 320};
constexpr double kFrameInterval = 1.0 / 60;
} // namespace

bool SampleApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(kDesignSize);
    director->setAnimationInterval(kFrameInterval);
    director->setDisplayStats(false);
    engine::FileUtils::getInstance()->setPopupNotify(false);

    engine::Sound& sound = engine::Sound::current();
    sound.preloadEffect("button.mp3");
    sound.setBackgroundMusicVolume(kMusicVolume);
    sound.playBackgroundMusic(kMusic, true);

    // Comes after the director's set-up because creating the scene already runs
    // SampleLayer::layout, which places everything by the director's window size.
    director->runWithScene(SampleLayer::scene());
    return true;
}

void SampleApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::Sound& sound = engine::Sound::current();
    // Music that is not playing is left as it is; the resume on return is requested either way.
    if (sound.isBackgroundMusicPlaying()) {
        sound.pauseBackgroundMusic();
    }
}

void SampleApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::Sound::current().resumeBackgroundMusic();
}
