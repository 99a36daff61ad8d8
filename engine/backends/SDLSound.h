#pragma once

#include "engine/AheadTask.h"
#include "engine/Sound.h"
#include "engine/WorkerPool.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

/// Sound through SDL2_mixer: effects are cached chunks played on mixer channels (more channels
/// are allocated when all are busy), ids name one play of one effect; music is one stream.
/// When the audio device cannot open, it says so once in the log and stays silent: every call
/// still works, plays return 0 and music never plays. Preloaded effects are decoded on a
/// thread of their own, so preloading returns at once; playing one that is still being decoded
/// waits for it, and one nobody has come to yet is decoded on the spot.
class SDLSound : public Sound {
public:
    /// Opens the audio device (44.1 kHz stereo).
    SDLSound();
    ~SDLSound() override;
    SDLSound(const SDLSound&) = delete;
    SDLSound& operator=(const SDLSound&) = delete;

    /// True when the audio device is open.
    bool isOpen() const { return m_open; }

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    float getEffectsVolume() const override { return m_effectsVolume; }
    void setEffectsVolume(float volume) override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume) override;

    /// True while the effect with this id is playing or paused (a one-shot ends by itself).
    bool isEffectActive(unsigned id) const;
    /// True while the effect with this id is paused.
    bool isEffectPaused(unsigned id) const;
    /// Mixer channels allocated now.
    int channelCount() const;
    /// Effects held in the cache (decoded or still being decoded).
    std::size_t cachedEffectCount() const { return m_chunks.size() + m_preloading.size(); }

private:
    /// The channel still playing this id's effect, or −1 when it ended or was stopped.
    int channelOf(unsigned id) const;
    Mix_Chunk* loadChunk(const std::string& path);
    _Mix_Music* loadMusic(const std::string& path);
    void freeMusic();
    void applyEffectsVolume(int channel) const;
    static std::string resolve(const std::string& path);

    bool m_open = false;
    float m_effectsVolume = 1;
    float m_musicVolume = 1;
    unsigned m_nextId = 1;

    /// A decoded effect, or why it could not be (the decoder's error is its own thread's).
    struct LoadedChunk {
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    /// Takes a preloaded effect into `m_chunks` (waiting for its decoding if it runs).
    void finishPreload(const std::string& fullPath);

    std::unordered_map<std::string, Mix_Chunk*> m_chunks; ///< full path → decoded effect
    /// full path → effect being decoded ahead
    std::unordered_map<std::string, std::shared_ptr<AheadTask<LoadedChunk>>> m_preloading;
    WorkerPool m_preloader;
    std::vector<unsigned> m_channelIds;             ///< id last started on each channel
    std::unordered_map<unsigned, int> m_idChannels; ///< id → channel it was started on

    std::string m_musicPath; ///< full path of the loaded track
    _Mix_Music* m_music = nullptr;
    bool m_musicPaused = false;
};

} // namespace engine
