#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// The system fonts labels draw with when they name no font file of their own.
enum class SystemFont : std::uint8_t {
    Sans,     ///< DejaVu Sans: what "Helvetica" and unknown names draw with
    SansBold, ///< DejaVu Sans Bold: "Helvetica-Bold" and bold unknown names
    CJK,      ///< WenQuanYi Micro Hei: text with Chinese, Japanese or Korean characters
};

/// Finds the files of installed fonts: the seam between the labels and the system's font
/// discovery. The engine's own locator (engine/backends) is used unless another is installed.
class FontLocator {
public:
    virtual ~FontLocator() = default;

    /// Full path of the installed font file; empty (reported once in the log, with the package
    /// that provides it) when none is installed.
    virtual std::string fontFile(SystemFont font) = 0;

    /// The installed locator, or the engine's own.
    static FontLocator& current();
    /// Installs a locator (nullptr: the engine's own again); the caller keeps ownership.
    static void setCurrent(FontLocator* locator);
    /// The engine's own locator, defined by its backend.
    static FontLocator& builtIn();
};

} // namespace engine
