/*
 * Turns sprite-sheet property lists into frames that are looked up by name. Loading resolves the
 * sheet's full path, reads the list, chooses and loads the picture, then checks the frames and
 * passes the good ones to addSpriteFrame, where the cache takes its own reference. The state is
 * three tables: the frames, the names that came with a loaded sheet, and the names already logged
 * as missing. A bad frame is logged and skipped, while an unreadable list or picture fails the
 * load before the sheet counts as loaded.
 */
#include "engine/SpriteFrameCache.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/TextureCache.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace engine {

namespace {

// The numbers of a "{{x,y},{w,h}}"-style text, in order; nullopt unless there are exactly
// `count` of them and nothing but braces, commas and blanks around them.
std::optional<std::vector<float>> numbersOf(const std::string& text, std::size_t count) {
    // Separators are skipped wherever they stand and nesting is not checked, so "{{2,3},{40,50}}"
    // and "2 3 40 50" both give 2, 3, 40, 50.
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p != '\0') {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double number = std::strtod(p, &end);
        // strtod leaves `end` at `p` when no number starts there. It also accepts "inf" and "nan"
        // and returns infinity on overflow, hence the finiteness test.
        if (end == p || !std::isfinite(number)) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<float>(number));
        p = end;
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that a file name can be appended directly: "ui/a.plist" gives "ui/",
    // and "a.plist" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "v.2/a" becomes "v.2/a.png" and not
    // "v.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ".png";
    }
    return path.substr(0, dot) + ".png";
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Lives for the run and is never destroyed (see TextureCache).
    static SpriteFrameCache* const instance = new SpriteFrameCache;
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return loadSheet(plistPath, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath,
                                               const std::string& textureFile) {
    return loadSheet(plistPath, &textureFile);
}

bool SpriteFrameCache::loadSheet(const std::string& plistPath, const std::string* textureFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistPath);
    // Sheets are keyed by full path, and this test comes before the picture is considered: a
    // second call with another `textureFile` succeeds without changing anything.
    if (m_sheets.count(fullPath) != 0) {
        return true;
    }
    const std::optional<ValueMap> root = files->getValueMapFromFile(fullPath);
    if (!root) {
        log("Sprite sheet \"%s\" cannot be read", plistPath.c_str());
        return false;
    }
    // Stands in for an absent entry, so the two references below are bound either way; it has to
    // outlive them.
    const Value empty;
    const auto framesEntry = root->find("frames");
    const auto metadataEntry = root->find("metadata");
    const Value& frames = framesEntry != root->end() ? framesEntry->second : empty;
    const Value& metadata = metadataEntry != root->end() ? metadataEntry->second : empty;
    if (frames.getType() != Value::Type::Map) {
        log("Sprite sheet \"%s\" has no \"frames\" dictionary", plistPath.c_str());
        return false;
    }
    // Another format number is only logged, and loading goes on.
    if (!metadata["format"].isNull() && metadata["format"].asInt() != 2) {
        log("Sprite sheet \"%s\": format %s read as format 2", plistPath.c_str(),
            metadata["format"].asString().c_str());
    }

    std::string picture;
    // The caller's picture wins, then the one named in the metadata, then the list's own name with
    // ".png".
    if (textureFile != nullptr) {
        picture = *textureFile;
    } else if (const std::string named = metadata["textureFileName"].asString(); !named.empty()) {
        picture = named.front() == '/' ? named : directoryOf(plistPath) + named;
    } else {
        picture = withPngExtension(plistPath);
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(picture);
    if (texture == nullptr) {
        log("Sprite sheet \"%s\": picture \"%s\" cannot be loaded", plistPath.c_str(),
            picture.c_str());
        return false;
    }
    const Size textureSize = texture->getContentSize();
    // A wrong declared size does not stop the load; the bounds check below uses the real picture
    // size.
    if (const auto declared = numbersOf(metadata["size"].asString(), 2);
        declared && ((*declared)[0] != textureSize.width || (*declared)[1] != textureSize.height)) {
        log("Sprite sheet \"%s\": declared size %gx%g, picture is %gx%g", plistPath.c_str(),
            double((*declared)[0]), double((*declared)[1]), double(textureSize.width),
            double(textureSize.height));
    }

    // Creating this entry marks the sheet as loaded, even if no frame passes the checks below. The
    // failures above return earlier, so such a sheet can be tried again.
    std::set<std::string>& names = m_sheets[fullPath];
    for (const auto& [name, description] : frames.asValueMap()) {
        const auto rect = numbersOf(description["frame"].asString(), 4);
        if (!rect || (*rect)[2] <= 0 || (*rect)[3] <= 0) {
            log("Sprite sheet \"%s\": frame \"%s\" has no valid \"frame\" rectangle",
                plistPath.c_str(), name.c_str());
            continue;
        }
        const bool rotated = description["rotated"].asBool();
        // The list gives upright sizes, so a rotated frame swaps them for the bounds check:
        // "{{10,20},{30,50}}" covers 50 across and 30 down, reaching x = 60 and y = 50.
        const float across = rotated ? (*rect)[3] : (*rect)[2];
        const float down = rotated ? (*rect)[2] : (*rect)[3];
        if ((*rect)[0] < 0 || (*rect)[1] < 0 || (*rect)[0] + across > textureSize.width ||
            (*rect)[1] + down > textureSize.height) {
            log("Sprite sheet \"%s\": frame \"%s\" lies outside its %gx%g picture",
                plistPath.c_str(), name.c_str(), double(textureSize.width),
                double(textureSize.height));
            continue;
        }
        // Both entries are optional: text that does not hold two numbers gives the default value,
        // and SpriteFrame::create uses the rectangle's size when the original size is not
        // positive.
        const auto offset = numbersOf(description["offset"].asString(), 2);
        const auto sourceSize = numbersOf(description["sourceSize"].asString(), 2);
        SpriteFrame* frame =
            SpriteFrame::create(texture, Rect((*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]),
                                rotated, offset ? Vec2((*offset)[0], (*offset)[1]) : Vec2(),
                                sourceSize ? Size((*sourceSize)[0], (*sourceSize)[1]) : Size());
        addSpriteFrame(frame, name);
        names.insert(name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) {
        return;
    }
    // Retained before the old frame is released, so adding the same frame again under its name
    // cannot destroy it in between.
    frame->retain();
    auto [it, inserted] = m_frames.try_emplace(name, frame);
    // try_emplace leaves an existing entry alone, so the old frame is released and replaced by
    // hand.
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
    // Once the name has been cached, a later miss is logged afresh.
    m_reportedMissing.erase(name);
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    const auto found = m_frames.find(name);
    return found != m_frames.end() ? found->second : nullptr;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = findSpriteFrame(name)) {
        return frame;
    }
    // insert reports true only when the name was not yet in the set, which limits the log to one
    // line per name.
    if (m_reportedMissing.insert(name).second) {
        log("Sprite frame \"%s\" is not in the sprite-frame cache", name.c_str());
    }
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (const auto found = m_frames.find(name); found != m_frames.end()) {
        // Gives up only the cache's reference; a frame retained elsewhere lives on.
        found->second->release();
        m_frames.erase(found);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    FileUtils* files = FileUtils::getInstance();
    const bool popup = files->isPopupNotify();
    // The popup setting is off just for this path lookup and then returns to its former value.
    files->setPopupNotify(false);
    const std::string fullPath = files->fullPathForFilename(plistPath);
    files->setPopupNotify(popup);
    const auto sheet = m_sheets.find(fullPath);
    if (sheet == m_sheets.end()) {
        return;
    }
    // Removing a frame does not touch the name set being walked, and a name that is already gone
    // is ignored.
    for (const std::string& name : sheet->second) {
        removeSpriteFrameByName(name);
    }
    m_sheets.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> frames;
    // The table is emptied before the releases, so code run by a frame's destruction would not
    // find released frames in it.
    frames.swap(m_frames);
    for (auto& [name, frame] : frames) {
        frame->release();
    }
    // Forgetting the sheets lets loadSheet read them again.
    m_sheets.clear();
    m_reportedMissing.clear();
}

} // namespace engine
