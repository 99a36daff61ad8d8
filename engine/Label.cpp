#include "engine/Label.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

extern char** environ;

namespace engine {

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool fileExists(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// Asks fontconfig for the file of a fixed family pattern; empty when fc-match is missing. Only
// patterns of our own go here, and no shell is involved.
std::string fcMatch(const std::string& pattern) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "fc-match", format = "-f", file = "%{file}", query = pattern;
    char* argv[] = {program.data(), format.data(), file.data(), query.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, std::size_t(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            output.clear();
        }
    }
    close(fds[0]);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return fileExists(output) ? output : std::string();
}

// One installed face per (family, bold): the fixed Debian path, else what fontconfig finds.
std::string installedFace(bool cjk, bool bold) {
    static std::map<std::pair<bool, bool>, std::string> resolved;
    const auto key = std::make_pair(cjk, bold);
    if (auto it = resolved.find(key); it != resolved.end()) {
        return it->second;
    }
    std::string path = cjk ? kMicroHei : (bold ? kDejaVuSansBold : kDejaVuSans);
    if (!fileExists(path)) {
        path = fcMatch(cjk ? "WenQuanYi Micro Hei" : (bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
    }
    if (path.empty()) {
        log("Label: no font file for %s (looked for %s and asked fc-match); install %s",
            cjk ? "Chinese, Japanese and Korean text" : (bold ? "DejaVu Sans Bold" : "DejaVu Sans"),
            cjk ? kMicroHei : (bold ? kDejaVuSansBold : kDejaVuSans),
            cjk ? "fonts-wqy-microhei" : "fonts-dejavu-core");
    }
    resolved.emplace(key, path);
    return path;
}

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

// --- UTF-8 -------------------------------------------------------------------------------------

struct Glyph {
    std::size_t begin = 0; // byte offset
    std::size_t length = 0;
    char32_t codepoint = 0;
};

// Decodes leniently: a broken byte becomes one glyph of its own (the font draws its replacement).
std::vector<Glyph> decode(const std::string& text) {
    std::vector<Glyph> glyphs;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t cp = lead;
        if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            cp = lead & 0x07;
        }
        bool valid = length == 1 ? lead < 0x80 : i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            length = 1;
            cp = 0xFFFD;
        }
        glyphs.push_back({i, length, cp});
        i += length;
    }
    return glyphs;
}

bool isCJKCodepoint(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || // Hangul Jamo
           (cp >= 0x2E80 && cp <= 0x2FDF) || // CJK radicals
           (cp >= 0x3000 && cp <= 0x30FF) || // CJK punctuation, Hiragana, Katakana
           (cp >= 0x3100 && cp <= 0x31FF) || // Bopomofo, Hangul compatibility Jamo, Kanbun
           (cp >= 0x3200 && cp <= 0x4DBF) || // enclosed CJK, extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) || // CJK unified ideographs
           (cp >= 0xA960 && cp <= 0xA97F) || // Hangul Jamo extended A
           (cp >= 0xAC00 && cp <= 0xD7FF) || // Hangul syllables and Jamo extended B
           (cp >= 0xF900 && cp <= 0xFAFF) || // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) || // compatibility forms
           (cp >= 0xFF00 && cp <= 0xFFEF) || // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF); // extensions B and later
}

// Punctuation that must not start a line in CJK text.
bool isClosingPunctuation(char32_t cp) {
    static const std::set<char32_t> closing = {
        U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）', U'」', U'』', U'】',
        U'》', U'〉', U'ー', U'…',  U',',  U'.',  U'!',  U'?',  U':',  U';',  U')'};
    return closing.count(cp) != 0;
}

// --- Fonts -------------------------------------------------------------------------------------

TTF_Font* openFont(const std::string& path, int pointSize, bool syntheticBold) {
    if (path.empty()) {
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log("Label: SDL_ttf could not start: %s", TTF_GetError());
        return nullptr;
    }
    // Open for the whole run, like every engine cache (kept on the heap so it outlives the
    // static destructors of labels that may still draw during shut-down).
    static auto& fonts = *new std::map<std::tuple<std::string, int, bool>, TTF_Font*>;
    const auto key = std::make_tuple(path, pointSize, syntheticBold);
    if (auto it = fonts.find(key); it != fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pointSize, 0);
    if (font == nullptr) {
        log("Label: cannot open the font \"%s\": %s", path.c_str(), TTF_GetError());
    } else if (syntheticBold) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    // Failures are remembered too, so a broken font is reported once.
    fonts.emplace(key, font);
    return font;
}

int textWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

std::string slice(const std::string& text, const std::vector<Glyph>& glyphs, std::size_t from,
                  std::size_t to) {
    if (from >= to) {
        return {};
    }
    const std::size_t begin = glyphs[from].begin;
    const std::size_t end = to < glyphs.size() ? glyphs[to].begin : text.size();
    return text.substr(begin, end - begin);
}

// Greedy wrapping of one paragraph into lines no wider than maxWidth pixels.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& lines) {
    const std::vector<Glyph> glyphs = decode(paragraph);
    const std::size_t n = glyphs.size();
    if (n == 0) {
        lines.emplace_back();
        return;
    }
    auto canBreakBefore = [&](std::size_t b) {
        const char32_t before = glyphs[b - 1].codepoint, at = glyphs[b].codepoint;
        if (at == U' ' || before == U' ') {
            return true;
        }
        if (isClosingPunctuation(at)) {
            return false;
        }
        return isCJKCodepoint(at) || isCJKCodepoint(before);
    };
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start + 1; // a line holds at least one character
        while (end < n && textWidth(font, slice(paragraph, glyphs, start, end + 1)) <= maxWidth) {
            ++end;
        }
        if (end == n) {
            lines.push_back(slice(paragraph, glyphs, start, n));
            break;
        }
        std::size_t cut = end;
        while (cut > start + 1 && !canBreakBefore(cut)) {
            --cut;
        }
        if (cut == start + 1 && !canBreakBefore(cut)) {
            cut = end; // one word longer than the line: cut it where it overflows
        }
        std::size_t lineEnd = cut;
        while (lineEnd > start && glyphs[lineEnd - 1].codepoint == U' ') {
            --lineEnd;
        }
        lines.push_back(slice(paragraph, glyphs, start, lineEnd));
        start = cut;
        while (start < n && glyphs[start].codepoint == U' ') {
            ++start;
        }
    }
}

// Draws white text over a premultiplied RGBA image at (x, y) pixels from its top-left corner.
void blitLine(TTF_Font* font, const std::string& text, int x, int y, Image& image) {
    if (text.empty()) {
        return;
    }
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        log("Label: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
        return;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return;
    }
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < rgba->h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= image.height) {
            continue;
        }
        for (int col = 0; col < rgba->w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= image.width) {
                continue;
            }
            const unsigned alpha = pixels[row * rgba->pitch + col * 4 + 3];
            if (alpha == 0) {
                continue;
            }
            std::uint8_t* dst = &image.pixels[(std::size_t(ty) * image.width + tx) * 4];
            // White, premultiplied: every channel carries the coverage; "over" the line before.
            for (int c = 0; c < 4; ++c) {
                dst[c] = std::uint8_t(alpha + dst[c] * (255 - alpha) / 255);
            }
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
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
    for (const Glyph& glyph : decode(text)) {
        if (isCJKCodepoint(glyph.codepoint)) {
            return true;
        }
    }
    return false;
}

std::string Label::fontFileFor(const std::string& fontName, const std::string& text) {
    if (endsWith(fontName, ".ttf") || endsWith(fontName, ".ttc") || endsWith(fontName, ".otf")) {
        FileUtils* files = FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(fontName);
        if (files->isFileExist(path)) {
            return path;
        }
    }
    const bool bold = isBoldName(fontName);
    if (containsCJK(text)) {
        return installedFace(true, bold);
    }
    if (fontName != "Helvetica" && fontName != "Helvetica-Bold") {
        static std::set<std::string> reported;
        if (reported.insert(fontName).second) {
            log("Label: no font named \"%s\"; using DejaVu Sans%s", fontName.c_str(),
                bold ? " Bold" : "");
        }
    }
    return installedFace(false, bold);
}

void Label::updateTexture() {
    m_lines.clear();
    m_fontFile = fontFileFor(m_fontName, m_text);
    const int pointSize = std::max(1, int(std::lround(m_fontSize)));
    // WenQuanYi has no bold face: embolden it when a bold font was asked for.
    const bool syntheticBold = isBoldName(m_fontName) && containsCJK(m_text);
    TTF_Font* font = openFont(m_fontFile, pointSize, syntheticBold);
    if (font == nullptr) {
        // Nothing to draw with; keep the box so layouts around the label still hold.
        m_fontFile.clear();
        setTexture(nullptr);
        setTextureRect(Rect(), false, m_dimensions);
        return;
    }

    const int maxWidth = int(std::floor(m_dimensions.width));
    std::size_t from = 0;
    while (true) {
        const std::size_t to = m_text.find('\n', from);
        const std::string paragraph =
            m_text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (maxWidth > 0) {
            wrapParagraph(font, paragraph, maxWidth, m_lines);
        } else {
            m_lines.push_back(paragraph);
        }
        if (to == std::string::npos) {
            break;
        }
        from = to + 1;
    }

    const int lineSkip = TTF_FontLineSkip(font);
    const int fontHeight = TTF_FontHeight(font);
    std::vector<int> widths;
    int textW = 0;
    for (const std::string& line : m_lines) {
        widths.push_back(textWidth(font, line));
        textW = std::max(textW, widths.back());
    }
    const int textH = int(m_lines.size() - 1) * lineSkip + fontHeight;
    const Size size(m_dimensions.width > 0 ? m_dimensions.width : float(textW),
                    m_dimensions.height > 0 ? m_dimensions.height : float(textH));

    Image image;
    image.width = int(std::ceil(size.width));
    image.height = int(std::ceil(size.height));
    if (textW == 0 || image.width <= 0 || image.height <= 0) {
        setTexture(nullptr);
        setTextureRect(Rect(), false, size);
        return;
    }
    image.pixels.assign(std::size_t(image.width) * image.height * 4, 0);
    int top = 0;
    if (m_vAlignment == TextVAlignment::Center) {
        top = (image.height - textH) / 2;
    } else if (m_vAlignment == TextVAlignment::Bottom) {
        top = image.height - textH;
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        int x = 0;
        if (m_hAlignment == TextHAlignment::Center) {
            x = (image.width - widths[i]) / 2;
        } else if (m_hAlignment == TextHAlignment::Right) {
            x = image.width - widths[i];
        }
        blitLine(font, m_lines[i], x, top + int(i) * lineSkip, image);
    }
    const Rect rect(0, 0, float(image.width), float(image.height));
    setTexture(Texture2D::createWithImage(std::move(image)));
    setTextureRect(rect, false, size);
}

} // namespace engine
