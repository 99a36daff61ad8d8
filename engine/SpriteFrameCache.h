#pragma once

#include "engine/SpriteFrame.h"

#include <map>
#include <set>
#include <string>

namespace engine {

/// Sprite frames by name, loaded from sprite sheets.
///
/// A sprite sheet is a picture plus an XML (or binary) property list of this shape:
///
///     { "frames": { "<frame name>": { "frame": "{{x,y},{w,h}}", "offset": "{x,y}",
///                                     "rotated": <bool>, "sourceSize": "{w,h}" }, … },
///       "metadata": { "format": 2, "textureFileName": "<picture>", "size": "{w,h}" } }
///
/// - "frame": the frame's rectangle in the picture, in pixels, origin at the top-left corner;
///   w and h are the frame's own (upright) width and height. With "rotated" true the frame is
///   stored turned 90° clockwise, so it covers h pixels across and w pixels down from (x, y).
/// - "offset": from the centre of the untrimmed picture to the centre of the frame, in pixels,
///   y up ("{0,0}" when untrimmed).
/// - "sourceSize": the untrimmed picture's size.
/// - "textureFileName": the picture, relative to the property list's directory (when absent,
///   the property list's name with ".png"). "size" is the picture's size and is checked
///   against it.
/// Rectangles and points are text: numbers separated by commas inside braces.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Loads every frame of a sheet (a resource name or full path); a sheet already loaded is
    /// not read again. False, with a log line, when the sheet or its picture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    /// Same, with the picture given (a resource name or full path) instead of the sheet's own.
    bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& textureFile);
    /// Caches a frame under a name, replacing any frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of a name, or nullptr (logged once per name).
    SpriteFrame* spriteFrameByName(const std::string& name);
    /// The frame of a name, or nullptr without a log line (for callers that add missing ones).
    SpriteFrame* findSpriteFrame(const std::string& name) const;

    /// Drops one frame.
    void removeSpriteFrameByName(const std::string& name);
    /// Drops every frame of a sheet loaded from this property list.
    void removeSpriteFramesFromFile(const std::string& plistPath);
    /// Drops every frame and forgets which sheets were loaded.
    void removeSpriteFrames();

    /// Number of cached frames.
    std::size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    bool loadSheet(const std::string& plistPath, const std::string* textureFile);

    std::map<std::string, SpriteFrame*> m_frames; // retained
    /// Frame names of each loaded sheet, by the sheet's full path.
    std::map<std::string, std::set<std::string>> m_sheets;
    std::set<std::string> m_reportedMissing;
};

} // namespace engine
