#pragma once

#include "engine/Sprite.h"

/// The finish flag: a plain sprite standing on its foot, carrying the level's finish kind, which
/// decides how tall the finish window is (0: tall, any other: narrow).
class MXDestination : public engine::Sprite {
public:
    /// Picture of the flag.
    static constexpr const char* kImage = "scene/flag.png";

    /// A flag with the level's two-digit finish kind; anchored at its foot (0.5, 0). Without the
    /// picture the flag is an empty sprite, so the level can still be finished.
    static MXDestination* create(int finishKind);

    /// Two-digit finish kind of the level file.
    int getFinishKind() const { return m_finishKind; }
    void setFinishKind(int finishKind) { m_finishKind = finishKind; }

protected:
    MXDestination() = default;
    ~MXDestination() override = default;

private:
    int m_finishKind = 0;
};
