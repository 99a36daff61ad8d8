#pragma once

#include <string>

namespace engine {

struct Image;

/// One font file at one size, as a font backend opens it. Text is UTF-8; sizes are pixels.
class FontFace {
public:
    virtual ~FontFace() = default;

    /// Distance from one line's top to the next line's top.
    virtual int lineSkip() const = 0;
    /// Height of one line (ascent plus descent).
    virtual int height() const = 0;
    /// Width of a run of text; 0 for empty text or text the face cannot measure.
    virtual int textWidth(const std::string& text) = 0;
    /// Draws one line of white text "over" a premultiplied RGBA picture with its top-left corner
    /// at (x, y) pixels from the picture's top-left; what falls outside is clipped. False (and a
    /// log line) when the face cannot draw it.
    virtual bool drawLine(const std::string& text, int x, int y, Image& target) = 0;
};

} // namespace engine
