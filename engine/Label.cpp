/*
 * Turns a string into a texture that the sprite base draws as one quad. Each setter stores a
 * changed value and calls updateTexture, which runs the whole path again: choose a font file, open
 * the face, wrap the text, measure the lines, draw them into an image and hand that to the sprite.
 * The wrapped lines, text size and font file are results of the last run, and shrinkToFit reads
 * the first two to decide whether to try a smaller size.
 */
#include "engine/Label.h"

#include "engine/FileUtils.h"
#include "engine/FontFace.h"
#include "engine/FontLocator.h"
#include "engine/FontRasterizer.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <set>

namespace engine {

namespace {

// The suffix must be given in lower case, because only the characters of the text are folded:
// "Arial.TTF" ends with ".ttf" here.
bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) {
        return false;
    }
    return std::equal(text.end() - std::ptrdiff_t(n), text.end(), suffix, suffix + n,
                      [](char a, char b) { return std::tolower(a) == b; });
}

bool isBoldName(const std::string& fontName) {
    return fontName.find("Bold") != std::string::npos || fontName.find("bold") != std::string::npos;
}

} // namespace

// --- Label -------------------------------------------------------------------------------------

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                     Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label;
    if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        label->release();
        return nullptr;
    }
    return autoreleased(label);
}

Label::~Label() = default;

bool Label::init() {
    return initWithString("", "Helvetica", 12);
}

// Fills the fields directly and renders once at the end, where going through the setters could
// render once per changed value. A font that cannot be opened does not make this fail: the label
// then exists without a texture.
bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                           Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Sprite::init()) {
        return false;
    }
    m_text = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    updateTexture();
    return true;
}

// As in the other setters, an equal value returns early in effect, which saves a full layout and a
// new texture when a caller sets the same text every frame.
void Label::setString(const std::string& text) {
    if (text != m_text) {
        m_text = text;
        updateTexture();
    }
}

void Label::setFontName(const std::string& fontName) {
    if (fontName != m_fontName) {
        m_fontName = fontName;
        updateTexture();
    }
}

void Label::setFontSize(float fontSize) {
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        updateTexture();
    }
}

void Label::setDimensions(Size dimensions) {
    if (!(dimensions == m_dimensions)) {
        m_dimensions = dimensions;
        updateTexture();
    }
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment != m_hAlignment) {
        m_hAlignment = alignment;
        updateTexture();
    }
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment != m_vAlignment) {
        m_vAlignment = alignment;
        updateTexture();
    }
}

bool Label::containsCJK(const std::string& text) {
    // The qualifier picks the free function; without it the name would find this member and call
    // itself for ever.
    return engine::containsCJK(text);
}

// Tries in order: an existing font file, the CJK font, then the sans font in bold or regular. A
// file name that does not exist falls through to the later choices, and a file that does exist is
// used even for CJK text.
std::string Label::fontFileFor(const std::string& fontName, const std::string& text) {
    if (endsWith(fontName, ".ttf") || endsWith(fontName, ".ttc") || endsWith(fontName, ".otf")) {
        FileUtils* files = FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(fontName);
        if (files->isFileExist(path)) {
            return path;
        }
    }
    const bool bold = isBoldName(fontName);
    FontLocator& fonts = FontLocator::current();
    if (containsCJK(text)) {
        return fonts.fontFile(SystemFont::CJK);
    }
    if (fontName != "Helvetica" && fontName != "Helvetica-Bold") {
        static std::mutex reportedMutex;
        static std::set<std::string> reported;
        // The set is shared by all calls, so the lock covers both the lookup and the insertion;
        // insert reports true only for a new name, which limits the message to once per name.
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (reported.insert(fontName).second) {
            log("Label: no font named \"%s\"; using DejaVu Sans%s", fontName.c_str(),
                bold ? " Bold" : "");
        }
    }
    return fonts.fontFile(bold ? SystemFont::SansBold : SystemFont::Sans);
}

// Each setFontSize lays the text out again, so fits() sees fresh lines and a fresh height on the
// next check. From size 14 with a smallest size of 12 it tries 13 and 12, then stops because 11
// would be below the limit.
bool Label::shrinkToFit(float smallestFontSize, std::size_t maxLines) {
    const auto fits = [&] {
        return (m_dimensions.height <= 0 || m_textSize.height <= m_dimensions.height) &&
               (maxLines == 0 || m_lines.size() <= maxLines);
    };
    // Sizes are drawn in whole points: step by one.
    for (float size = std::floor(m_fontSize); !fits() && size - 1 >= smallestFontSize;) {
        size -= 1;
        setFontSize(size);
    }
    return fits();
}

void Label::updateTexture() {
    // Cleared first so that the early return for a missing font leaves no lines or size from the
    // previous layout.
    m_lines.clear();
    m_textSize = Size();
    m_fontFile = fontFileFor(m_fontName, m_text);
    const int pointSize = std::max(1, int(std::lround(m_fontSize)));
    // WenQuanYi has no bold face: embolden it when a bold font was asked for.
    const bool syntheticBold = isBoldName(m_fontName) && containsCJK(m_text);
    FontFace* font = FontRasterizer::current().openFace(m_fontFile, pointSize, syntheticBold);
    if (font == nullptr) {
        // Nothing to draw with; keep the box so layouts around the label still hold.
        m_fontFile.clear();
        setTexture(nullptr);
        setTextureRect(Rect(), false, m_dimensions);
        return;
    }

    const int maxWidth = int(std::floor(m_dimensions.width));
    m_lines =
        wrapText(m_text, maxWidth, [font](const std::string& run) { return font->textWidth(run); });

    const int lineSkip = font->lineSkip();
    std::vector<int> widths;
    int textW = 0;
    for (const std::string& line : m_lines) {
        // The widths are kept by line index because the drawing loop needs them again to align
        // each line.
        widths.push_back(font->textWidth(line));
        textW = std::max(textW, widths.back());
    }
    // The line skip counts only between lines: three lines with a skip of 15 and a font height of
    // 14 give 2 * 15 + 14 = 44.
    const int textH = int(m_lines.size() - 1) * lineSkip + font->height();
    m_textSize = Size(float(textW), float(textH));
    // Each side is decided separately, so a box 200 wide with height 0 keeps the width of 200 and
    // takes the height of the text.
    const Size size(m_dimensions.width > 0 ? m_dimensions.width : float(textW),
                    m_dimensions.height > 0 ? m_dimensions.height : float(textH));

    Image image;
    // Rounded up to whole pixels so that a fractional box loses no edge: a width of 80.5 needs 81
    // columns. The size given to the sprite stays 80.5.
    image.width = int(std::ceil(size.width));
    image.height = int(std::ceil(size.height));
    // Text without any width, such as an empty string, gets no texture but still keeps its
    // computed size for layouts that read it.
    if (textW == 0 || image.width <= 0 || image.height <= 0) {
        setTexture(nullptr);
        setTextureRect(Rect(), false, size);
        return;
    }
    // Four bytes per pixel, all zero, so whatever the lines do not cover stays transparent.
    image.pixels.assign(std::size_t(image.width) * image.height * 4, 0);
    const int top = alignedBlockTop(image.height, textH, m_vAlignment);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const int x = alignedLineLeft(image.width, widths[i], m_hAlignment);
        font->drawLine(m_lines[i], x, top + int(i) * lineSkip, image);
    }
    // Taken from the image before the next statement moves it away.
    const Rect rect(0, 0, float(image.width), float(image.height));
    setTexture(Texture2D::createWithImage(std::move(image)));
    setTextureRect(rect, false, size);
}

} // namespace engine
