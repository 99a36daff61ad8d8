#pragma once

#include "engine/Node.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

/// Where the picture names of a glyph label come from.
enum VXImageLabelSpriteFileType : int {
    /// Each picture name is an image file.
    kVXImageLabelSpriteFileTypeImage = 0,
    /// Each picture name is a frame of the sprite-frame cache.
    kVXImageLabelSpriteFileTypeFrame = 1,
};

/// How a glyph label lies around its position.
enum VXImageLabelSpriteTextAlignment : int {
    kVXImageLabelSpriteTextAlignmentLeft = 0,
    kVXImageLabelSpriteTextAlignmentCenter = 1,
    kVXImageLabelSpriteTextAlignmentRight = 2,
};

/// A number drawn from pictures, one per character, taken from a glyph font: a character map
/// from one-character texts to picture names. Layout: the glyphs stand on the label's origin,
/// each glyph i at x = i × (its own width + space) + start (the fonts are fixed-width), with
/// start 0 (left), −width / 2 (centre) or −width (right), width being the sum of the glyph
/// widths and the gaps between them. Characters without a picture are left out; a text of fewer
/// than two characters has no gaps (and the label's space becomes 0). The content size is not
/// changed by the layout. Colour and opacity go to every glyph.
class VXImageLabelSprite : public engine::Node {
public:
    /// A new autoreleased label: no text, white, opaque, space 0, image files, centred.
    static VXImageLabelSprite* node();

    /// Adds or replaces one entry of the character map.
    void mapTextWithImageName(const std::string& character, const std::string& pictureName);
    /// Stores `space` and lays the text out with the given file type and alignment (which are
    /// not stored: they apply to this layout only).
    void setTextWithSpace(const std::string& text, float space, int fileType, int alignment);
    /// Lays the text out with the current space, file type and alignment (always, even for the
    /// same text).
    virtual void setText(const std::string& text);
    /// The text last laid out.
    virtual const std::string& getText() const { return m_text; }
    /// Sum of the glyph widths and gaps of the last layout (−space without glyphs), points.
    float getTotalWidth() const { return m_totalWidth; }
    /// The tallest glyph's height, points.
    float getMaxHeight() const { return m_maxHeight; }
    /// The glyph sprites of the current text, in text order.
    const std::vector<engine::Sprite*>& getGlyphs() const { return m_glyphs; }

    /// Kept for the colour protocol; glyph sprites premultiply by their texture's alpha kind.
    virtual void setOpacityModifyRGB(bool modify);
    virtual bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }
    /// Stores the opacity (read with getOpacity) and gives it to every glyph.
    void setOpacity(std::uint8_t opacity) override;
    /// Stores the colour (read with getColor) and gives it to every glyph.
    void setColor(engine::Color3B color) override;
    /// Extra gap between glyphs, points (setting it does not lay out again).
    virtual float getSpace() const { return m_space; }
    virtual void setSpace(float space) { m_space = space; }
    virtual int getFileType() const { return m_fileType; }
    virtual void setFileType(int fileType) { m_fileType = fileType; }
    virtual int getAlignment() const { return m_alignment; }
    virtual void setAlignment(int alignment) { m_alignment = alignment; }

protected:
    VXImageLabelSprite() = default;
    ~VXImageLabelSprite() override;

    std::vector<engine::Sprite*> m_glyphs; // children
    std::map<std::string, std::string> m_characterMap;
    std::string m_text;
    float m_maxHeight = 0;
    float m_totalWidth = 0;
    bool m_opacityModifyRGB = false;
    float m_space = 0;
    int m_fileType = kVXImageLabelSpriteFileTypeImage;
    int m_alignment = kVXImageLabelSpriteTextAlignmentCenter;
};
