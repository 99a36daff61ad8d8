#pragma once

#include "engine/FontLocator.h"

#include <map>
#include <mutex>

namespace engine {

/// Installed fonts: the places the font packages of the common Linux distributions install them,
/// then the fontconfig library (one look-up per font for the whole run). When fontconfig has no
/// face of the family asked for, its closest substitute is used and the log names the package
/// that provides the real one. The engine's own locator.
class SystemFontLocator : public FontLocator {
public:
    std::string fontFile(SystemFont font) override;

private:
    std::mutex m_mutex;
    std::map<SystemFont, std::string> m_found;
};

} // namespace engine
