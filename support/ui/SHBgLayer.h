#pragma once

#include "engine/Layer.h"

#include <string>

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

namespace SHUI {

/// A full-screen background picture: the bottom layer of the first screen and the lobby. The
/// picture sits at the centre of the window, scaled to cover it: by the fill factor of its own
/// size when it is larger than the 480 × 320 design size both ways, else by that of the design
/// size.
class SHBgLayer : public engine::Layer {
public:
    /// Loads the picture through the texture cache; nullptr when it cannot be loaded.
    static SHBgLayer* create(const std::string& fileName);
    static SHBgLayer* create(engine::Texture2D* texture);
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithTexture(engine::Texture2D* texture);

    /// Replaces the picture of the background sprite (nothing happens when there is none).
    void setBackground(const std::string& fileName);
    void setBackground(engine::Texture2D* texture);
    engine::Sprite* getBackgroundSprite() const { return m_backgroundSprite; }

protected:
    SHBgLayer() = default;
    ~SHBgLayer() override;

    engine::Sprite* m_backgroundSprite = nullptr; // child
};

} // namespace SHUI
