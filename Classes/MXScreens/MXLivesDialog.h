#pragma once

#include "SHDialogBase.h"

#include "engine/Callbacks.h"
#include "engine/Geometry.h"

namespace engine {
class MenuItem;
class Sprite;
} // namespace engine

/// The body the two lives dialogs share: the picture "lobby/lifebigbar.png" in the middle of the
/// 480 × 320 design area, a localised title picture above its middle and the close button at its
/// top-right corner. The lives dialog and the lives requests dialog derive from it.
class MXLivesDialog : public SHUI::SHDialogBase {
public:
    /// The title picture (nullptr when its file is missing).
    engine::Sprite* getTitleSprite() const { return m_titleSprite; }

protected:
    MXLivesDialog() = default;

    /// Dialog initialisation, the body, and the title picture `title` (localised) at `titleRise`
    /// from the design area's middle. False on failure.
    bool initWithTitlePicture(const char* title, engine::Vec2 titleRise);
    /// Shows another localised title picture.
    void setTitlePicture(const char* title);
    /// The close button ("lobby/x.png"), placed at the body's top-right corner; the caller puts
    /// it in a menu at (0, 0). nullptr on failure.
    engine::MenuItem* createCloseButton(engine::SEL_MenuHandler handler);

    engine::Sprite* m_titleSprite = nullptr;
};
