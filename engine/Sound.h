#pragma once

#include <string>
#include <vector>

namespace engine {

/// The sound engine: effects with ids and one background-music stream. Names are resource
/// paths (resolved through FileUtils). Backends: SDL2_mixer (the host) and NullSound.
class Sound {
public:
    virtual ~Sound();

    /// Loads an effect ahead of its first play.
    virtual void preloadEffect(const std::string& path) = 0;
    /// Plays an effect, looping until stopped when `loop`; returns its id (0 when it could not
    /// be played).
    virtual unsigned playEffect(const std::string& path, bool loop = false) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    /// Effects volume 0–1.
    virtual float getEffectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;

    /// Loads a music track ahead of its first play.
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    /// True while music plays (false while paused or stopped).
    virtual bool isBackgroundMusicPlaying() const = 0;
    /// Music volume 0–1.
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    /// The sound engine in use; a NullSound until a host installs its own.
    static Sound& current();
    /// Installs a sound engine (not owned); nullptr goes back to the built-in NullSound.
    static void setCurrent(Sound* sound);
};

/// Plays nothing and records every call, so tests can check what the game asked for.
class NullSound : public Sound {
public:
    /// One recorded call: `op` is the method name ("playEffect" …), `path` and `id` where the
    /// call has them, `loop` for plays, `volume` for volume sets.
    struct Call {
        std::string op;
        std::string path;
        unsigned id = 0;
        bool loop = false;
        float volume = 0;
    };
    /// An effect that is playing or paused.
    struct Effect {
        unsigned id = 0;
        std::string path;
        bool loop = false;
        bool paused = false;
    };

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
    bool isBackgroundMusicPlaying() const override { return m_musicPlaying; }
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume) override;

    const std::vector<Call>& calls() const { return m_calls; }
    /// Effects playing or paused now (looping ones stay until stopped; one-shots are dropped at
    /// the next call to `finishOneShots`).
    const std::vector<Effect>& activeEffects() const { return m_active; }
    /// Ends every non-looping effect, as if it had played out.
    void finishOneShots();
    const std::string& currentMusic() const { return m_music; }
    void clearCalls() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
    std::vector<Effect> m_active;
    unsigned m_nextId = 1;
    float m_effectsVolume = 1;
    float m_musicVolume = 1;
    std::string m_music;
    bool m_musicPlaying = false;
};

} // namespace engine
