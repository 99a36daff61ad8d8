#pragma once

#include "engine/Sprite.h"
#include "engine/TextLayout.h"

#include <string>
#include <vector>

namespace engine {

/// Text in a system font, drawn as one sprite quad over a texture the label renders itself. The
/// layout is the engine's own (TextLayout); fonts are found by the current FontLocator and drawn
/// by the current FontRasterizer.
///
/// Font names: "Helvetica-Bold" is DejaVu Sans Bold and "Helvetica" is DejaVu Sans (other names
/// fall back to one of the two, bold when the name says so); a name ending in ".ttf", ".ttc" or
/// ".otf" is a font file among the resources. Text with Chinese, Japanese or Korean characters is
/// drawn with WenQuanYi Micro Hei. The font size is in points, one point per design unit.
///
/// Without a box (dimensions 0 × 0) the content size is the text's own size from the font's
/// metrics: the widest line by the height of the lines (each line after the first adds the
/// font's line skip). With a box width the text wraps at spaces (between any two CJK
/// characters, and inside words too long for a line) and the content size is the box; a box
/// height of 0 takes the text's height. Lines are aligned across the box, the block up and down
/// it; what does not fit in the box is cut off. "\n" starts a new line. The text is rendered
/// white and tinted by the colour; opacity works as on every sprite. Changing text, font, size,
/// box or alignment lays the label out again at once.
class Label : public Sprite {
public:
    /// A label without a box.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    /// A label in a box of `dimensions` points.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         Size dimensions, TextHAlignment hAlignment = TextHAlignment::Center,
                         TextVAlignment vAlignment = TextVAlignment::Top);

    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        Size dimensions = Size(),
                        TextHAlignment hAlignment = TextHAlignment::Center,
                        TextVAlignment vAlignment = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    /// Points.
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    /// Box in points; 0 × 0 for none.
    void setDimensions(Size dimensions);
    Size getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }

    /// The lines after wrapping, as drawn.
    const std::vector<std::string>& getLines() const { return m_lines; }
    /// The text's own size in points as laid out across the box: the widest line by the height
    /// of the lines, whatever the box cuts off.
    Size getTextSize() const { return m_textSize; }
    /// Lowers the font size a point at a time, down to `smallestFontSize` at the most, until the
    /// text fits its box: the lines' height within a box height (when there is one), and with
    /// `maxLines` > 0 no more lines than that. True when it fits; otherwise the label keeps the
    /// smallest size.
    bool shrinkToFit(float smallestFontSize, std::size_t maxLines = 0);
    /// The font file in use; empty when none could be found (the label then draws nothing).
    const std::string& getFontFile() const { return m_fontFile; }

    /// The font file a font name and text are drawn with; empty when it is not installed.
    static std::string fontFileFor(const std::string& fontName, const std::string& text);
    /// True when the text has Chinese, Japanese or Korean characters.
    static bool containsCJK(const std::string& text);

protected:
    Label() = default;
    ~Label() override;

    /// Lays the text out and renders it into a new texture.
    void updateTexture();

private:
    std::string m_text;
    std::string m_fontName = "Helvetica";
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    std::vector<std::string> m_lines;
    Size m_textSize;
    std::string m_fontFile;
};

} // namespace engine
