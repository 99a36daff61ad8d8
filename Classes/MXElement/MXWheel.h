#pragma once

#include "engine/Sprite.h"

#include <string>

/// One wheel sprite of the bike. Its node user data points at its part kind, so the contact
/// listener can tell the front wheel (3) from the rear wheel (4).
class MXWheel : public engine::Sprite {
public:
    /// A wheel showing the image (an empty sprite when the image cannot be loaded), with part
    /// kind `kind` (kCNPartFrontWheel or kCNPartRearWheel).
    static MXWheel* create(const std::string& image, int kind);

    /// Part kind: 3 front wheel, 4 rear wheel.
    int getKind() const { return m_kind; }

protected:
    MXWheel() = default;

private:
    int m_kind = 0;
};
