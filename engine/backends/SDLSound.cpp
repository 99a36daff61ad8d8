#include "engine/backends/SDLSound.h"

#include "engine/backends/SDLThreadState.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kFrequency = 44100;    // Hz
constexpr int kOutputChannels = 2;   // stereo
constexpr int kChunkSamples = 1024;  // per mixing pass: about 23 ms at 44.1 kHz
constexpr int kInitialChannels = 16; // effects at once before more are allocated
constexpr int kMaxChannels = 256;    // beyond this a play is refused rather than grown

// Outside values (settings files, sliders) may be anything; the mixer wants 0…MIX_MAX_VOLUME.
float clampVolume(float volume) {
    if (!(volume >= 0.0f)) {
        return 0.0f; // negative or not a number
    }
    return std::min(volume, 1.0f);
}

int mixerVolume(float volume) {
    return int(std::lround(clampVolume(volume) * MIX_MAX_VOLUME));
}

} // namespace

// One thread decodes the preloaded effects, in the order they were asked for.
SDLSound::SDLSound() : m_preloader(1, [] { releaseSDLThreadState(); }) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("sound: no audio (%s); playing silently", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG); // WAV needs no decoder library
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSamples) != 0) {
        engine::log("sound: the audio device did not open (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_open = true;
    // SDL picks its sample converters when it builds its first conversion, without a lock: a
    // music track opened here while the preloading thread decodes its first effect could find
    // none ("No conversion from source format to float available", or the effect refused as
    // an unknown format). Building one conversion now, before that thread starts, picks them.
    SDL_AudioCVT firstConversion;
    SDL_BuildAudioCVT(&firstConversion, AUDIO_S16SYS, 1, kFrequency / 2, AUDIO_F32SYS,
                      kOutputChannels, kFrequency);
    const int channels = Mix_AllocateChannels(kInitialChannels);
    m_channelIds.assign(std::size_t(std::max(channels, 0)), 0);
    Mix_Volume(-1, mixerVolume(m_effectsVolume));
    Mix_VolumeMusic(mixerVolume(m_musicVolume));
}

SDLSound::~SDLSound() {
    // Effects being decoded are finished first, and those nobody began are given up.
    m_preloader.stop();
    for (auto& [path, task] : m_preloading) {
        if (const std::optional<LoadedChunk> loaded = task->takeIfDone()) {
            if (loaded->chunk != nullptr) {
                Mix_FreeChunk(loaded->chunk);
            }
        }
    }
    m_preloading.clear();
    if (!m_open) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    freeMusic();
    for (auto& entry : m_chunks) {
        Mix_FreeChunk(entry.second);
    }
    m_chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SDLSound::resolve(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    return FileUtils::getInstance()->fullPathForFilename(path);
}

Mix_Chunk* SDLSound::loadChunk(const std::string& path) {
    if (!m_open) {
        return nullptr;
    }
    const std::string fullPath = resolve(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    finishPreload(fullPath);
    const auto found = m_chunks.find(fullPath);
    if (found != m_chunks.end()) {
        return found->second; // a failed load is cached as nullptr, so it is reported once
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (chunk == nullptr) {
        engine::log("sound: effect %s could not be loaded (%s)", fullPath.c_str(), Mix_GetError());
    }
    m_chunks.emplace(fullPath, chunk);
    return chunk;
}

void SDLSound::preloadEffect(const std::string& path) {
    if (!m_open) {
        return;
    }
    const std::string fullPath = resolve(path);
    if (fullPath.empty() || m_chunks.count(fullPath) != 0 || m_preloading.count(fullPath) != 0) {
        return;
    }
    if (!FileUtils::getInstance()->isFileExist(fullPath)) {
        loadChunk(path); // a missing file is reported now, as a preload always did
        return;
    }
    // The mixer decodes effects on any thread once the device is open; only playing them
    // touches the device.
    auto task = std::make_shared<AheadTask<LoadedChunk>>([fullPath] {
        LoadedChunk loaded;
        loaded.chunk = Mix_LoadWAV(fullPath.c_str());
        if (loaded.chunk == nullptr) {
            loaded.error = Mix_GetError();
        }
        return loaded;
    });
    AheadTask<LoadedChunk>::postTo(m_preloader, task);
    m_preloading.emplace(fullPath, std::move(task));
}

void SDLSound::finishPreload(const std::string& fullPath) {
    const auto pending = m_preloading.find(fullPath);
    if (pending == m_preloading.end()) {
        return;
    }
    const LoadedChunk loaded = pending->second->take();
    m_preloading.erase(pending);
    if (loaded.chunk == nullptr) {
        engine::log("sound: effect %s could not be loaded (%s)", fullPath.c_str(),
                    loaded.error.c_str());
    }
    m_chunks.emplace(fullPath, loaded.chunk);
}

void SDLSound::applyEffectsVolume(int channel) const {
    Mix_Volume(channel, mixerVolume(m_effectsVolume));
}

unsigned SDLSound::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* chunk = loadChunk(path);
    if (chunk == nullptr) {
        return 0;
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    while (channel < 0 && int(m_channelIds.size()) < kMaxChannels) {
        // Every channel is busy: grow, and give the new channels the effects volume.
        const int before = int(m_channelIds.size());
        const int after = Mix_AllocateChannels(std::min(std::max(before * 2, 8), kMaxChannels));
        if (after <= before) {
            break;
        }
        m_channelIds.resize(std::size_t(after), 0);
        for (int added = before; added < after; ++added) {
            applyEffectsVolume(added);
        }
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= int(m_channelIds.size())) {
        engine::log("sound: effect %s could not play (%s)", path.c_str(), Mix_GetError());
        return 0;
    }
    // The id that last used this channel has ended; it must not reach the new effect.
    if (m_channelIds[std::size_t(channel)] != 0) {
        m_idChannels.erase(m_channelIds[std::size_t(channel)]);
    }
    unsigned id = m_nextId++;
    if (id == 0) {
        id = m_nextId++; // 0 means "not played"; skip it when the counter wraps
    }
    m_channelIds[std::size_t(channel)] = id;
    m_idChannels[id] = channel;
    applyEffectsVolume(channel);
    return id;
}

int SDLSound::channelOf(unsigned id) const {
    if (!m_open || id == 0) {
        return -1;
    }
    const auto found = m_idChannels.find(id);
    if (found == m_idChannels.end()) {
        return -1;
    }
    const int channel = found->second;
    if (m_channelIds[std::size_t(channel)] != id || Mix_Playing(channel) == 0) {
        return -1;
    }
    return channel;
}

void SDLSound::stopEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
    if (m_idChannels.count(id) != 0) {
        m_channelIds[std::size_t(m_idChannels[id])] = 0;
        m_idChannels.erase(id);
    }
}

void SDLSound::pauseEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel >= 0) {
        Mix_Pause(channel);
    }
}

void SDLSound::resumeEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel >= 0) {
        Mix_Resume(channel);
    }
}

void SDLSound::pauseAllEffects() {
    if (m_open) {
        Mix_Pause(-1);
    }
}

void SDLSound::resumeAllEffects() {
    if (m_open) {
        Mix_Resume(-1);
    }
}

void SDLSound::stopAllEffects() {
    if (m_open) {
        Mix_HaltChannel(-1);
    }
    std::fill(m_channelIds.begin(), m_channelIds.end(), 0);
    m_idChannels.clear();
}

void SDLSound::unloadEffect(const std::string& path) {
    if (!m_open) {
        return;
    }
    const std::string fullPath = resolve(path);
    finishPreload(fullPath);
    const auto found = m_chunks.find(fullPath);
    if (found == m_chunks.end()) {
        return;
    }
    if (found->second != nullptr) {
        // Halt the channels that play it before the samples go away.
        for (std::size_t channel = 0; channel < m_channelIds.size(); ++channel) {
            if (Mix_GetChunk(int(channel)) == found->second) {
                Mix_HaltChannel(int(channel));
                m_idChannels.erase(m_channelIds[channel]);
                m_channelIds[channel] = 0;
            }
        }
        Mix_FreeChunk(found->second);
    }
    m_chunks.erase(found);
}

void SDLSound::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    if (m_open) {
        Mix_Volume(-1, mixerVolume(m_effectsVolume));
    }
}

bool SDLSound::isEffectActive(unsigned id) const {
    return channelOf(id) >= 0;
}

bool SDLSound::isEffectPaused(unsigned id) const {
    const int channel = channelOf(id);
    return channel >= 0 && Mix_Paused(channel) != 0;
}

int SDLSound::channelCount() const {
    return m_open ? Mix_AllocateChannels(-1) : 0;
}

_Mix_Music* SDLSound::loadMusic(const std::string& path) {
    if (!m_open) {
        return nullptr;
    }
    const std::string fullPath = resolve(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    if (m_music != nullptr && fullPath == m_musicPath) {
        return m_music;
    }
    Mix_Music* music = Mix_LoadMUS(fullPath.c_str());
    if (music == nullptr) {
        engine::log("sound: music %s could not be loaded (%s)", fullPath.c_str(), Mix_GetError());
        return nullptr; // the track loaded before stays
    }
    freeMusic();
    m_music = music;
    m_musicPath = fullPath;
    return m_music;
}

void SDLSound::freeMusic() {
    if (m_music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(m_music);
        m_music = nullptr;
    }
    m_musicPath.clear();
    m_musicPaused = false;
}

void SDLSound::preloadBackgroundMusic(const std::string& path) {
    // Preloading while another track plays must not cut it off: only load when idle or same.
    if (m_open && Mix_PlayingMusic() != 0 && resolve(path) != m_musicPath) {
        return;
    }
    loadMusic(path);
}

void SDLSound::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_Music* music = loadMusic(path);
    if (music == nullptr) {
        return;
    }
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        engine::log("sound: music %s could not play (%s)", path.c_str(), Mix_GetError());
        return;
    }
    m_musicPaused = false;
    Mix_VolumeMusic(mixerVolume(m_musicVolume));
}

void SDLSound::stopBackgroundMusic() {
    if (m_open) {
        Mix_HaltMusic();
    }
    m_musicPaused = false;
}

void SDLSound::pauseBackgroundMusic() {
    if (m_open && Mix_PlayingMusic() != 0) {
        Mix_PauseMusic();
        m_musicPaused = true;
    }
}

void SDLSound::resumeBackgroundMusic() {
    if (m_open && m_musicPaused) {
        Mix_ResumeMusic();
        m_musicPaused = false;
    }
}

bool SDLSound::isBackgroundMusicPlaying() const {
    return m_open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void SDLSound::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    if (m_open) {
        Mix_VolumeMusic(mixerVolume(m_musicVolume));
    }
}

} // namespace engine
