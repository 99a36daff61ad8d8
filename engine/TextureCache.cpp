#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/ImageCodec.h"
#include "engine/ImageHeader.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/WorkerPool.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace engine {

namespace {

// Where a picture file states its size: a PNG's is in its first 24 bytes, a JPEG's after its
// metadata segments, which in the game's files end well before the second figure.
constexpr std::size_t kFirstHeaderReadBytes = 512;
constexpr std::size_t kHeaderReadBytes = 64 * 1024;

// The size a picture file's header states, read without decoding. Screens size dozens of
// pictures as they are built, so a PNG costs one small read.
std::optional<ImageSize> headerSize(const std::string& fullPath) {
    std::ifstream file(fullPath, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    std::optional<ImageSize> size;
    for (const std::size_t limit : {kFirstHeaderReadBytes, kHeaderReadBytes}) {
        const std::size_t had = bytes.size();
        bytes.resize(limit);
        file.read(reinterpret_cast<char*>(bytes.data() + had), std::streamsize(limit - had));
        bytes.resize(had + std::size_t(file.gcount()));
        size = readImageSize(bytes.data(), bytes.size());
        if (size || bytes.size() < limit) {
            return size; // found, or the whole file has been read
        }
    }
    // A JPEG with long metadata: read on to its frame header.
    std::vector<std::uint8_t> rest{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return readImageSize(bytes.data(), bytes.size());
}

// The threads that decode pictures ahead of their first drawing; stopped at exit.
WorkerPool& decodingPool() {
    static WorkerPool pool(WorkerPool::decodingThreads(),
                           [] { ImageCodec::current().threadEnds(); });
    return pool;
}

} // namespace

TextureCache* TextureCache::getInstance() {
    // Lives for the run and is never destroyed: releasing textures during static destruction
    // could reach a backend that is already gone.
    static TextureCache* const instance = new TextureCache;
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (const auto found = m_textures.find(fullPath); found != m_textures.end()) {
        return found->second;
    }
    if (!files->isFileExist(fullPath)) {
        log("Texture \"%s\" not found (looked for \"%s\")", path.c_str(), fullPath.c_str());
        return nullptr;
    }
    // The header's size is all the game needs when it builds a screen (sprite rectangles).
    const std::optional<ImageSize> size = headerSize(fullPath);
    if (!size) {
        log("Texture \"%s\" is not a PNG or JPEG picture", fullPath.c_str());
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (Renderer::current().drawsPixels()) {
        // The pixels are decoded on a worker while the screen is built and are waited for (or
        // decoded on the spot, when no worker has come to them) the first time it is drawn.
        std::shared_ptr<AheadTask<Image>> ahead = Texture2D::decodeAhead(fullPath);
        AheadTask<Image>::postTo(decodingPool(), ahead);
        texture = Texture2D::createWithFile(fullPath, *size, std::move(ahead));
    } else {
        // Nothing is drawn: the pixels are decoded only if someone asks for them.
        texture = Texture2D::createWithFile(fullPath, *size);
    }
    texture->retain();
    m_textures.emplace(fullPath, texture);
    return texture;
}

Texture2D* TextureCache::addImage(Image image, const std::string& key) {
    if (const auto found = m_textures.find(key); found != m_textures.end()) {
        return found->second;
    }
    if (image.empty()) {
        log("Texture \"%s\": empty picture", key.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(image), key);
    texture->retain();
    m_textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) {
    if (const auto found = m_textures.find(key); found != m_textures.end()) {
        return found->second;
    }
    FileUtils* files = FileUtils::getInstance();
    const bool popup = files->isPopupNotify();
    files->setPopupNotify(false); // a look-up, not a load: nothing to report
    const std::string fullPath = files->fullPathForFilename(key);
    files->setPopupNotify(popup);
    const auto found = m_textures.find(fullPath);
    return found != m_textures.end() ? found->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Texture2D* texture = textureForKey(key);
    if (texture != nullptr) {
        removeTexture(texture);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> textures;
    textures.swap(m_textures);
    for (auto& [key, texture] : textures) {
        texture->release();
    }
}

} // namespace engine
