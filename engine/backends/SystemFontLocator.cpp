/*
 * Turns a font choice into the path of an installed file. The choice becomes a request, whose
 * fixed list of paths is tried in order; fontconfig is asked only when none of them is readable.
 * The outcome, even an empty string, is kept per font under one mutex, so later calls for that
 * font search nothing.
 */
#include "engine/backends/SystemFontLocator.h"

#include "engine/Platform.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <strings.h>
#include <unistd.h>

namespace engine {

namespace {

struct FontRequest {
    const char* family;
    bool bold;
    const char* package;       // the Debian package that installs it
    const char* const* places; // where distributions' packages put the file, null-terminated
};

// Debian and Ubuntu, Fedora, Arch, openSUSE.
constexpr const char* kSansPlaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
                                       "/usr/share/fonts/TTF/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/DejaVuSans.ttf", nullptr};
constexpr const char* kSansBoldPlaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                           "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
                                           "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                                           "/usr/share/fonts/truetype/DejaVuSans-Bold.ttf",
                                           nullptr};
constexpr const char* kCJKPlaces[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                      "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
                                      "/usr/share/fonts/wenquanyi/wqy-microhei/wqy-microhei.ttc",
                                      "/usr/share/fonts/truetype/wqy-microhei.ttc", nullptr};

FontRequest requestFor(SystemFont font) {
    switch (font) {
    case SystemFont::SansBold:
        return {"DejaVu Sans", true, "fonts-dejavu-core", kSansBoldPlaces};
    case SystemFont::CJK:
        return {"WenQuanYi Micro Hei", false, "fonts-wqy-microhei", kCJKPlaces};
    // Leaves the switch for the final return, so a value outside the listed cases also gets the
    // regular sans font.
    case SystemFont::Sans:
        break;
    }
    return {"DejaVu Sans", false, "fonts-dejavu-core", kSansPlaces};
}

using PatternPtr = std::unique_ptr<FcPattern, void (*)(FcPattern*)>;

// Asked only when no known place has the file: starting fontconfig reads and parses every font
// configuration file of the system, which costs more than the whole look-up of a known place.
std::string fontconfigFile(const FontRequest& request) {
    if (FcInit() == FcFalse) {
        log("Label: fontconfig could not start; install fontconfig and %s", request.package);
        return {};
    }
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) {
        return {};
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // with the configuration's rules and the default values.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        file == nullptr) {
        log("Label: no font file for %s%s; install %s", request.family, request.bold ? " Bold" : "",
            request.package);
        return {};
    }
    FcChar8* family = nullptr;
    // fontconfig answers with its nearest font rather than with nothing, so only the family name,
    // compared without regard to case, tells the requested font from a substitute. A substitute is
    // logged but still returned.
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
        family == nullptr ||
        strcasecmp(reinterpret_cast<const char*>(family), request.family) != 0) {
        log("Label: %s%s is not installed, drawing with \"%s\" instead; install %s", request.family,
            request.bold ? " Bold" : "", reinterpret_cast<const char*>(file), request.package);
    }
    // The characters belong to `match`; building the string copies them before the pattern is
    // destroyed on return.
    return reinterpret_cast<const char*>(file);
}

std::string findFile(const FontRequest& request) {
    for (const char* const* place = request.places; *place != nullptr; ++place) {
        // The first readable place wins: where only the TTF directory holds the sans file, two
        // checks fail and the third path is returned without starting fontconfig.
        if (access(*place, R_OK) == 0) {
            return *place;
        }
    }
    return fontconfigFile(request);
}

} // namespace

std::string SystemFontLocator::fontFile(SystemFont font) {
    // Held during the whole search, so a second thread asking for the same font waits and then
    // finds the stored answer instead of searching and logging again.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const auto found = m_found.find(font); found != m_found.end()) {
        return found->second;
    }
    // Failures are remembered too, so a missing font is reported once.
    return m_found.emplace(font, findFile(requestFor(font))).first->second;
}

FontLocator& FontLocator::builtIn() {
    // Created on the first call and never deleted, so the reference stays valid even while other
    // static objects are being destroyed at exit.
    static SystemFontLocator* const locator = new SystemFontLocator;
    return *locator;
}

} // namespace engine
