#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class LayerColor;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine

class MXLevelUILayer;

/// The base of the race screen's pop-ups: a dark shade over the window and a panel that grows
/// from the window centre, with the pop-up's menu on it. The race controller takes itself off
/// the stage before it adds a pop-up to its scene; the pop-up puts it back when it closes.
class MXPopLayer : public engine::Layer {
public:
    /// Opacity the shade fades to when the pop-up opens.
    static constexpr std::uint8_t kShadeOpacity = 191;
    /// Length of the opening and closing animations, s.
    static constexpr float kAnimationTime = 0.2f;
    /// Shade opacity of a close that goes back to the race.
    static constexpr std::uint8_t kCloseToRace = 0;
    /// Shade opacity of a close that leaves the race (the screen goes dark).
    static constexpr std::uint8_t kCloseLeaving = 255;

    /// Where the panel grows from and shrinks back to: the window centre.
    engine::Vec2 getOrigin() const { return m_origin; }
    MXLevelUILayer* getRaceController() const { return m_raceController; }
    engine::LayerColor* getShade() const { return m_shade; }
    engine::Sprite* getPanel() const { return m_panel; }
    engine::Menu* getMenu() const { return m_menu; }

    /// Closes the pop-up: the menu is disabled at once, the shade fades to `shadeOpacity` while
    /// the panel shrinks back to the origin, then `followUp` runs (if any) and the pop-up
    /// removes itself. Plays "button.mp3".
    void close(std::uint8_t shadeOpacity, std::function<void()> followUp = {});
    /// Puts the race controller back on the stage (it shows "Touch To Resume!" when its ride is
    /// paused and started).
    void putRaceControllerOnStage();

protected:
    MXPopLayer() = default;
    ~MXPopLayer() override;

    /// Stores the controller and builds the shade and the growing panel; the point given to
    /// `create` is replaced by the window centre.
    bool initWithRaceController(engine::Vec2 point, MXLevelUILayer* raceController);
    /// Centre of the panel in its own coordinates (its anchor point in points).
    engine::Vec2 panelCentre() const;
    /// Adds a sprite of `image` to the panel at `offset` from its centre; null when the picture
    /// is missing.
    engine::Sprite* addToPanel(const std::string& image, engine::Vec2 offset, int zOrder = 0);
    /// An item of two pictures whose press calls `pressed`, placed at `offset` from the panel
    /// centre in the pop-up's menu.
    engine::MenuItem* addButton(const std::string& normal, const std::string& selected,
                                engine::Vec2 offset, std::function<void()> pressed);
    /// The panel shows `image` in place of its first picture.
    void showPanelImage(const std::string& image);
    /// A localised picture name.
    static std::string localisedFile(const std::string& image);

private:
    engine::Vec2 m_origin;
    MXLevelUILayer* m_raceController = nullptr; // retained
    engine::LayerColor* m_shade = nullptr;      // a child
    engine::Sprite* m_panel = nullptr;          // a child
    engine::Menu* m_menu = nullptr;             // a child of the panel
    bool m_closing = false;
};
