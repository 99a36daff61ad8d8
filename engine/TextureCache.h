#pragma once

#include "engine/Texture2D.h"

#include <map>
#include <string>

namespace engine {

/// Textures by full path (or by the key of a generated picture), loaded once and shared. The
/// cache holds one reference to each texture; sprites hold their own.
class TextureCache {
public:
    static TextureCache* getInstance();

    /// The texture of an image resource (a name resolved through FileUtils, or a full path),
    /// loading it on first use; nullptr (and a log line) when the file is missing or its header
    /// is not a PNG's or a JPEG's. The size comes from the header; with a renderer that draws,
    /// the pixels are decoded on a worker thread from here on and are ready (or waited for) when
    /// the texture is first drawn; a picture that then fails to decode draws nothing and says so
    /// in the log.
    Texture2D* addImage(const std::string& path);
    /// A texture over a picture made in memory, cached under `key`. When the key is already
    /// cached, that texture is returned and the picture is dropped.
    Texture2D* addImage(Image image, const std::string& key);
    /// The cached texture of a name, full path or key; nullptr when it is not loaded.
    Texture2D* textureForKey(const std::string& key);

    /// Drops the cache's reference to one texture.
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    /// Drops every texture nobody else holds (reference count 1).
    void removeUnusedTextures();
    /// Drops every texture (sprites that hold one keep it alive).
    void removeAllTextures();

    /// Number of cached textures.
    std::size_t size() const { return m_textures.size(); }

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> m_textures; // retained
};

} // namespace engine
