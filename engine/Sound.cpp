/*
 * Gives access to the one sound engine in use and implements the silent backend that stands in
 * when none is installed. The silent backend logs each play, stop, pause, resume, load and volume
 * request, and keeps a small model of what would be heard: a list of active effects, plus the
 * music path with a playing flag. Finishing the one-shots changes that model without adding to the
 * log.
 */
#include "engine/Sound.h"

#include <algorithm>

namespace engine {

namespace {

Sound* g_sound = nullptr;

Sound& builtInSound() {
    // Built on first use and kept from then on, so its log and active effects survive while
    // another engine is installed.
    static NullSound sound;
    return sound;
}

// Limits a volume to 0–1: 1.5 becomes 1 and -0.2 becomes 0. The test is written with >= because
// NaN fails every comparison and so takes the silent branch.
float clampedVolume(float volume) {
    // NaN counts as silence.
    return volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

NullSound::Call call(const char* op, const std::string& path = {}, unsigned id = 0,
                     bool loop = false, float volume = 0) {
    NullSound::Call entry;
    entry.op = op;
    entry.path = path;
    entry.id = id;
    entry.loop = loop;
    entry.volume = volume;
    return entry;
}

} // namespace

Sound::~Sound() = default;

Sound& Sound::current() {
    return g_sound != nullptr ? *g_sound : builtInSound();
}

void Sound::setCurrent(Sound* sound) {
    // The pointer is used by every later current(), so the engine must stay alive until another
    // one or nullptr is set.
    g_sound = sound;
}

void NullSound::preloadEffect(const std::string& path) {
    m_calls.push_back(call("preloadEffect", path));
}

unsigned NullSound::playEffect(const std::string& path, bool loop) {
    // An empty path is still logged, but it uses up no id and adds no active effect.
    if (path.empty()) {
        m_calls.push_back(call("playEffect", path, 0, loop));
        return 0;
    }
    // Ids count up from 1, which keeps 0 free to mean "not played". The same path played twice
    // gives two effects with separate ids.
    const unsigned id = m_nextId++;
    m_calls.push_back(call("playEffect", path, id, loop));
    m_active.push_back({id, path, loop, false});
    return id;
}

void NullSound::stopEffect(unsigned id) {
    m_calls.push_back(call("stopEffect", "", id));
    // An id that is not active is logged and changes nothing else.
    std::erase_if(m_active, [id](const Effect& effect) { return effect.id == id; });
}

void NullSound::pauseEffect(unsigned id) {
    m_calls.push_back(call("pauseEffect", "", id));
    for (Effect& effect : m_active) {
        if (effect.id == id) {
            effect.paused = true;
        }
    }
}

void NullSound::resumeEffect(unsigned id) {
    m_calls.push_back(call("resumeEffect", "", id));
    for (Effect& effect : m_active) {
        if (effect.id == id) {
            effect.paused = false;
        }
    }
}

void NullSound::pauseAllEffects() {
    m_calls.push_back(call("pauseAllEffects"));
    for (Effect& effect : m_active) {
        effect.paused = true;
    }
}

void NullSound::resumeAllEffects() {
    m_calls.push_back(call("resumeAllEffects"));
    for (Effect& effect : m_active) {
        // This also resumes effects that were paused one by one through pauseEffect.
        effect.paused = false;
    }
}

void NullSound::stopAllEffects() {
    m_calls.push_back(call("stopAllEffects"));
    m_active.clear();
}

void NullSound::unloadEffect(const std::string& path) {
    m_calls.push_back(call("unloadEffect", path));
    // An unloaded effect cannot go on playing.
    std::erase_if(m_active, [&path](const Effect& effect) { return effect.path == path; });
}

void NullSound::setEffectsVolume(float volume) {
    // Clamped before logging, so the log holds the volume in effect: a request for 2 is recorded
    // as 1.
    m_effectsVolume = clampedVolume(volume);
    m_calls.push_back(call("setEffectsVolume", "", 0, false, m_effectsVolume));
}

void NullSound::preloadBackgroundMusic(const std::string& path) {
    m_calls.push_back(call("preloadBackgroundMusic", path));
}

void NullSound::playBackgroundMusic(const std::string& path, bool loop) {
    m_calls.push_back(call("playBackgroundMusic", path, 0, loop));
    // A new track replaces the old one. The loop flag goes into the log only, and an empty path
    // leaves nothing to resume.
    m_music = path;
    m_musicPlaying = !path.empty();
}

void NullSound::stopBackgroundMusic() {
    m_calls.push_back(call("stopBackgroundMusic"));
    m_music.clear();
    m_musicPlaying = false;
}

void NullSound::pauseBackgroundMusic() {
    m_calls.push_back(call("pauseBackgroundMusic"));
    // The path is kept, which is what lets resumeBackgroundMusic tell paused music from stopped
    // music.
    m_musicPlaying = false;
}

void NullSound::resumeBackgroundMusic() {
    m_calls.push_back(call("resumeBackgroundMusic"));
    // Only music that was started and not stopped can resume.
    m_musicPlaying = !m_music.empty();
}

void NullSound::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampedVolume(volume);
    m_calls.push_back(call("setBackgroundMusicVolume", "", 0, false, m_musicVolume));
}

void NullSound::finishOneShots() {
    // A paused one-shot has not played out yet.
    std::erase_if(m_active, [](const Effect& effect) { return !effect.loop && !effect.paused; });
}

} // namespace engine
