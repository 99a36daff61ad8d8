#pragma once

#include "engine/Layer.h"
#include "engine/Ref.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Label;
class LayerColor;
class Menu;
class Scene;
class Sprite;
class Texture2D;
} // namespace engine

class TerrainStrip;

/// The host's sample scene, shown until the game's own scenes exist, so the desktop host can be
/// tried by hand: a bike rides over scrolling hills (sprites, a repeating background, a terrain
/// and a road drawn as triangle strips with repeat and mirrored-repeat textures), labels show
/// what the game receives (touches, tilt, keys, window and design sizes) and a menu tries the
/// host's services (toast notification, message box, web page, quit question).
///
/// Controls as in the ride: a finger on the right half accelerates, on the left half brakes;
/// tilting leans the bike; Back asks whether to quit.
class SampleLayer : public engine::Layer {
public:
    /// The layer in a new scene.
    static engine::Scene* scene();
    static SampleLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void onTouchesBegan(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesMoved(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesEnded(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesCancelled(const engine::Touches& touches, engine::Event* event) override;
    void didAccelerate(const engine::Acceleration& acceleration) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

    /// Points per second the scenery scrolls by.
    float getSpeed() const { return m_speed; }
    /// What the first finger does: 1 accelerate, 2 brake, 0 nothing (as the ride reads it).
    int getThrottle() const;

    /// Id of the local notification the menu plans.
    static constexpr int kSampleNotificationId = 90;

protected:
    SampleLayer() = default;
    ~SampleLayer() override;

private:
    void layout();
    void updateScenery();
    void updateStatus();
    void lift(const engine::Touches& touches);
    engine::Menu* makeMenu();

    engine::Size m_layoutSize;
    engine::LayerColor* m_sky = nullptr;
    engine::Sprite* m_hills = nullptr;
    TerrainStrip* m_ground = nullptr;
    TerrainStrip* m_road = nullptr;
    engine::Node* m_bike = nullptr;
    engine::Sprite* m_rearWheel = nullptr;
    engine::Sprite* m_frontWheel = nullptr;
    engine::Label* m_title = nullptr;
    engine::Label* m_status = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::RefPtr<engine::Texture2D> m_markerTexture;

    std::vector<std::pair<int, engine::Vec2>> m_touches; ///< in the order they went down
    std::map<int, engine::Sprite*> m_markers;            ///< touch id → marker (child)
    double m_distance = 0;                               ///< points scrolled so far
    float m_speed = 60;                                  ///< points per second
    float m_wheelAngle = 0;                              ///< degrees
    float m_tilt = 0;                                    ///< accelerometer x, g
    std::string m_lastKey = "none";
    std::string m_statusText;
};
