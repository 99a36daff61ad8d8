#pragma once

#include "SHPopLayerBase.h"

#include <string>

namespace engine {
class Action;
class Sprite;
} // namespace engine

namespace SHUI {

/// Base of every queued dialog: a transparent, touch-swallowing layer whose 480 × 320 design
/// area is scaled to fit the window and centred. Subclasses build their body sprite and put
/// their buttons and texts on it. On its first entry to the stage the dialog grows in (to its
/// scale + 0.05 in 0.15 s and back in 0.15 s). `close` ends it: it posts its exit notification
/// (once) and leaves the screen with the dimming layer the queue gave it. While on the stage the
/// dialog takes the Back key from the screens under it.
class SHDialogBase : public SHPopLayerBase {
public:
    /// A new, initialised, autoreleased dialog; nullptr on failure.
    static SHDialogBase* create();
    bool init() override;

    /// Ends the dialog. Subclasses call it from their close, OK and Cancel buttons.
    virtual void close();
    /// The dimming layer that carries the dialog while the queue shows it (not owned).
    virtual engine::LayerColor* getColorLayer() const { return m_colorLayer; }
    virtual void setColorLayer(engine::LayerColor* layer) { m_colorLayer = layer; }
    /// The notification `close` posts; empty: none.
    virtual const std::string& getExitNotification() const { return m_exitNotification; }
    virtual void setExitNotification(const std::string& name) { m_exitNotification = name; }

    /// The dialog's main picture, or nullptr before the subclass made it.
    engine::Sprite* getBodySprite() const { return m_bodySprite; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    /// Dialogs take the Back and Menu keys alone while they are on the stage (the top one gets
    /// them): Back calls onBackKey, Menu does nothing.
    bool isKeypadModal() const override { return true; }
    void keyBackClicked() override;
    void keyMenuClicked() override;
    /// What Back does: close() here; dialogs whose way out reports to someone override it.
    virtual void onBackKey();

    /// Growth of the pop animation over the dialog's scale, and the time of each half.
    static constexpr float kPopScaleGrowth = 0.05f;
    static constexpr float kPopHalfDuration = 0.15f; // s

protected:
    SHDialogBase() = default;
    ~SHDialogBase() override;

    engine::Sprite* m_bodySprite = nullptr;  // a child, made by the subclass
    engine::Action* m_enterAction = nullptr; // retained once started
    engine::LayerColor* m_colorLayer = nullptr;
    std::string m_exitNotification;
};

} // namespace SHUI
