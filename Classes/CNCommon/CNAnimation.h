#pragma once

#include <string>

namespace engine {
class SpriteFrame;
}

/// One frame animation of the ride: pictures "<name>0000.png", "<name>0001.png" … shown
/// `delayPerFrame` seconds each, cached under `name`.
struct MXAnimationEntry {
    /// Animation name and picture prefix ("explode/explode"); null ends the table.
    const char* name;
    /// Number of pictures.
    int frames;
    /// Seconds per picture.
    float delayPerFrame;
};

/// The ride's animations, ended by an entry with no name.
extern const MXAnimationEntry g_mxAnimations[];

/// Builds every animation of `g_mxAnimations` into the engine's animation cache. Pictures that
/// cannot be loaded are left out of their animation; an animation with no picture at all is not
/// cached. Called once at start-up.
void CNLoadAnimation();

/// The sprite frame cached under an image name; on first use the image is loaded as a texture
/// and a frame covering the whole picture is cached under that name. nullptr when the image
/// cannot be loaded.
engine::SpriteFrame* CNAddSpriteFrameToCache(const std::string& name);
