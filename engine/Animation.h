#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace engine {

class SpriteFrame;

/// A frame animation: sprite frames shown one after another, `delayPerUnit` seconds each.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);
    /// Frames from separate picture files, one frame per whole picture (loaded through the
    /// texture cache; pictures that cannot be loaded are left out). nullptr when none loads.
    static Animation* createWithImageFiles(const std::vector<std::string>& paths,
                                           float delayPerUnit, unsigned loops = 1);
    /// Pictures named by a printf format with one integer ("gt_zr%d.png"), from `first` to
    /// `last`, counting down when `first` > `last`.
    static Animation* createWithImageFormat(const std::string& format, int first, int last,
                                            float delayPerUnit, unsigned loops = 1);

    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    /// Seconds for one loop.
    float getDuration() const { return m_delayPerUnit * float(m_frames.size()); }
    unsigned getLoops() const { return m_loops; }
    /// When true, the sprite gets its original frame back when the animation ends.
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }

protected:
    Animation() = default;
    ~Animation() override;

private:
    std::vector<SpriteFrame*> m_frames; // retained
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

} // namespace engine
