/*
 * Runs a small side-scrolling ride in which the world moves and the bike stays at a fixed x. Touch
 * handlers keep a list of fingers, getThrottle turns the oldest one into a command, and update
 * integrates that into speed, distance and wheel angle. updateScenery then rebuilds the terrain
 * strips and places the bike purely from m_distance, m_tilt and m_layoutSize, while updateStatus
 * writes the same state as text. init has to create the nodes before layout runs, since layout and
 * the update steps use them.
 */
#include "SampleLayer.h"

#include "DDApplication.h"
#include "DDSharers.h"
#include "VelorakBuildSettings.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

using namespace engine;

namespace {

// Scenery, in points and points per second.
constexpr float kHillsScale = 0.625f;    // the 512-pixel-high picture over 320 points
constexpr float kHillsParallax = 0.4f;   // the hills move slower than the road
// At scale 0.625 this covers 6400 points. The sprite is shifted left by up to one 640-point
// period, so at least 5760 points remain to fill the window.
constexpr float kHillsRectWidth = 10240; // one long rectangle over the repeating picture
// Distance on screen after which the hills look the same again, 1024 × 0.625 = 640 points. It must
// match the width of the picture, or the hills jump when their position wraps.
constexpr float kHillsPeriod = 1024 * kHillsScale;
constexpr float kStripStep = 8;       // between terrain vertices
constexpr float kGroundTexture = 256; // points per repeat of the ground picture
constexpr float kRoadTexture = 128;   // points per (mirrored) repeat of the road picture
constexpr float kRoadAbove = 8;       // road band over the terrain line
constexpr float kRoadBelow = 14;      // and under it
constexpr float kMaxSpeed = 320;
constexpr float kAcceleration = 160; // per second
constexpr float kBraking = 300;
constexpr float kCoasting = 25;
constexpr float kLeanDegreesPerG = 100; // 0.3 g leans 30°
constexpr float kBikeX = 0.3f;          // of the window width
constexpr float kBikeScale = 1.4f;
constexpr float kWheelRadius = 12 * kBikeScale;
constexpr float kWheelBase = 17; // half the distance between the wheels, bike points
constexpr int kMarkerSize = 32;  // pixels of the touch marker picture
constexpr float kTouchDrawRadius = 18;

// Terrain height in points over world x.
float terrainHeight(double worldX) {
    // The sines add at most 18 + 9 = 27 either way, so the height stays between 45 and 99 points
    // and the ground strip never folds below the window's bottom edge.
    return float(72 + 18 * std::sin(worldX * 0.011) + 9 * std::sin(worldX * 0.027 + 1.3));
}

Image markerImage() {
    Image image;
    image.width = kMarkerSize;
    image.height = kMarkerSize;
    image.pixels.resize(std::size_t(kMarkerSize * kMarkerSize * 4));
    const float centre = kMarkerSize / 2.0f;
    for (int y = 0; y < kMarkerSize; ++y) {
        for (int x = 0; x < kMarkerSize; ++x) {
            // Distance from the pixel's centre to the picture's centre. The ring lies at radius
            // 12: it is opaque within 0.75 pixels of that radius and fades to nothing at 2.25, so
            // it ends at 14.25, inside the picture's 16-pixel half width. Pixels further in get
            // the faint fill, lround(0.25 × 255) = 64.
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            // A ring with a soft edge, premultiplied white.
            const float ring = std::clamp(1.5f - std::abs(d - (centre - 4)) / 1.5f, 0.0f, 1.0f);
            const float fill = d < centre - 4 ? 0.25f : 0.0f;
            const auto a = std::uint8_t(std::lround(std::max(ring, fill) * 255));
            std::uint8_t* p = &image.pixels[std::size_t((y * kMarkerSize + x) * 4)];
            // Premultiplied white has colour channels equal to its alpha.
            p[0] = p[1] = p[2] = p[3] = a;
        }
    }
    return image;
}

} // namespace

/// A textured triangle strip in the node's own coordinates (the terrain and the road).
class TerrainStrip : public Node {
public:
    // The texture may be null, as init passes on whatever the cache returned. The strip keeps its
    // own reference to it, and the new node is handed out autoreleased, so a parent has to take it
    // to keep it.
    static TerrainStrip* create(Texture2D* texture) {
        auto* strip = new TerrainStrip;
        strip->init();
        strip->m_texture = texture;
        return autoreleased(strip);
    }

    // Open to the owner, which refills the list in place; points alternate between the upper and
    // lower edge of the strip.
    std::vector<Vertex>& vertices() { return m_vertices; }

    // Transforms a copy, because changing m_vertices itself would apply the transform again on the
    // next draw. The copy is a member so that its memory is reused from frame to frame. Fewer than
    // three vertices make no triangle.
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        if (m_vertices.size() < 3) {
            return;
        }
        m_world = m_vertices;
        for (Vertex& vertex : m_world) {
            vertex.position = transform.apply(vertex.position);
        }
        renderer.drawTriangleStrip(m_texture.get(), m_world.data(), m_world.size(),
                                   BlendFunc::premultiplied());
    }

private:
    RefPtr<Texture2D> m_texture;
    std::vector<Vertex> m_vertices;
    std::vector<Vertex> m_world;
};

Scene* SampleLayer::scene() {
    Scene* scene = Scene::create();
    if (SampleLayer* layer = SampleLayer::create()) {
        scene->addChild(layer);
    }
    return scene;
}

// A layer whose init fails is released here and null is returned, in which case scene() hands back
// a scene without it.
SampleLayer* SampleLayer::create() {
    auto* layer = new SampleLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return autoreleased(layer);
}

SampleLayer::~SampleLayer() = default;

bool SampleLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    setTouchEnabled(true);
    setKeypadEnabled(true);
    setAccelerometerEnabled(true);

    // The z-orders fix what covers what: sky -10, hills -5, ground 0, road 1, bike 5, texts 10,
    // menu 20 and touch markers 30.
    m_sky = LayerColor::create({118, 182, 236, 255});
    addChild(m_sky, -10);

    TextureCache* textures = TextureCache::getInstance();
    if (Texture2D* hills = textures->addImage("scene/scene0_bg2.png")) {
        // The sprite's rectangle is far wider than the picture, so it only fills up if the texture
        // repeats sideways.
        hills->setWrap(TextureWrap::Repeat, TextureWrap::ClampToEdge);
        m_hills = Sprite::createWithTexture(
            hills, Rect(0, 0, kHillsRectWidth, float(hills->getPixelsHigh())));
        m_hills->setAnchorPoint({0, 0});
        m_hills->setScale(kHillsScale);
        addChild(m_hills, -5);
    }
    Texture2D* ground = textures->addImage("scene/scene0_ground.png");
    if (ground != nullptr) {
        ground->setWrap(TextureWrap::Repeat, TextureWrap::Repeat);
    }
    m_ground = TerrainStrip::create(ground);
    addChild(m_ground, 0);
    Texture2D* road = textures->addImage("scene/scene0_road.png");
    if (road != nullptr) {
        // Mirroring makes neighbouring repeats meet without a seam; updateScenery's offset depends
        // on this mode. Across the road the coordinate runs just from 0 to 1, so it is clamped.
        road->setWrap(TextureWrap::MirroredRepeat, TextureWrap::ClampToEdge);
    }
    m_road = TerrainStrip::create(road);
    addChild(m_road, 1);

    m_bike = Node::create();
    m_bike->setScale(kBikeScale);
    addChild(m_bike, 5);
    m_rearWheel = Sprite::create("moto/moto1_wheel.png");
    m_frontWheel = Sprite::create("moto/moto1_wheel.png");
    Sprite* chassis = Sprite::create("moto/moto1_chassis.png");
    if (m_rearWheel != nullptr && m_frontWheel != nullptr) {
        // Offsets inside m_bike are scaled with it: 17 × 1.4 puts each wheel 23.8 points from the
        // middle, the same distance updateScenery uses to sample the terrain.
        m_rearWheel->setPosition(-kWheelBase, 0);
        m_frontWheel->setPosition(kWheelBase, 0);
        m_bike->addChild(m_rearWheel, 1);
        m_bike->addChild(m_frontWheel, 1);
    }
    if (chassis != nullptr) {
        chassis->setPosition(0, 12);
        m_bike->addChild(chassis, 0);
    }

    m_title = Label::create("Velorak", "Helvetica-Bold", 28);
    m_title->setAnchorPoint({0, 1});
    m_title->setColor({32, 44, 70});
    addChild(m_title, 10);
    m_status = Label::create(" ", "Helvetica", 11, Size(300, 0), TextHAlignment::Left);
    m_status->setAnchorPoint({0, 1});
    m_status->setColor({24, 32, 52});
    addChild(m_status, 10);

    m_menu = makeMenu();
    addChild(m_menu, 20);

    // Between touches no marker sprite uses this texture, so the member's reference keeps it
    // alive.
    m_markerTexture = Texture2D::createWithImage(markerImage(), "sample/touch-marker");
    // Has to stay last: it positions the sky, texts and menu and fills both strips, without
    // checking those pointers for null.
    layout();
    return true;
}

Menu* SampleLayer::makeMenu() {
    struct Entry {
        const char* text;
        std::function<void()> action;
    };
    const std::vector<Entry> entries = {
        {"Toast in 2 s",
         [] {
             DDApplication::setLocalNotification(
                 "Local notifications arrive as a toast when they are due.", kSampleNotificationId,
                 2, 1);
         }},
        {"Message box",
         [] {
             Platform::current().showMessageBox(
                 "Sample message",
                 "Message boxes never stop the frame loop: the bike keeps riding underneath.");
         }},
        {"Web page", [] { DDApplication::openURL(velorak::settings::kStorePageUrl); }},
        {"Quit", [] { DDSharers::showExitConfirmDlg(); }},
    };
    std::vector<MenuItem*> items;
    for (const Entry& entry : entries) {
        // The lambda copies the action, because `entries` is gone once this method returns while
        // the items live on.
        MenuItem* item = MenuItemImage::create("lobby/anniu1.png", "lobby/anniu2.png", "",
                                               [action = entry.action](Ref*) {
                                                   Sound::current().playEffect("button.mp3");
                                                   action();
                                               });
        if (item == nullptr) {
            // Without the button picture the text alone is the button.
            item = MenuItemLabel::create(Label::create(entry.text, "Helvetica-Bold", 15),
                                         [action = entry.action](Ref*) { action(); });
        } else {
            Label* label = Label::create(entry.text, "Helvetica-Bold", 15);
            label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
            item->addChild(label, 1);
        }
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(6);
    return menu;
}

void SampleLayer::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
}

void SampleLayer::layout() {
    const Size win = Director::getInstance()->getWinSize();
    // Stored first, since updateScenery, updateStatus and getThrottle all work from this copy. It
    // is also what update compares with to notice a resized window.
    m_layoutSize = win;
    setContentSize(win);
    m_sky->changeWidthAndHeight(win.width, win.height);
    m_title->setPosition(14, win.height - 10);
    m_status->setPosition(16, win.height - 48);
    m_menu->setPosition(win.width - 92, win.height - 112);
    // The status text wraps before the menu on narrow windows.
    const float menuLeft = win.width - 92 - 75;
    // A 480-point window gives 480 - 167 - 26 = 287 points of text width. The upper limit applies
    // from a width of 493, the lower one below 313.
    m_status->setDimensions(Size(std::clamp(menuLeft - 16 - 10, 120.0f, 300.0f), 0));
    updateScenery();
    updateStatus();
}

// The oldest finger still down decides, wherever it has moved to since. When it lifts, the next
// oldest takes over. A finger exactly on the middle line accelerates.
int SampleLayer::getThrottle() const {
    if (m_touches.empty()) {
        return 0;
    }
    return m_touches.front().second.x < m_layoutSize.width / 2 ? 2 : 1;
}

void SampleLayer::update(float dt) {
    if (!(Director::getInstance()->getWinSize() == m_layoutSize)) {
        layout();
    }
    // Speed stays within 0 to kMaxSpeed. From the initial 60, accelerating reaches 320 after 260 /
    // 160 = 1.625 s, while coasting stops the bike after 60 / 25 = 2.4 s.
    switch (getThrottle()) {
    case 1:
        m_speed = std::min(m_speed + kAcceleration * dt, kMaxSpeed);
        break;
    case 2:
        m_speed = std::max(m_speed - kBraking * dt, 0.0f);
        break;
    default:
        m_speed = std::max(m_speed - kCoasting * dt, 0.0f);
        break;
    }
    m_distance += double(m_speed) * dt;
    // Distance over circumference gives turns. The circumference is 2π × 16.8, about 105.6 points,
    // so at 60 points per second the wheel turns about 205° each second. fmod keeps the angle
    // below 360.
    m_wheelAngle =
        std::fmod(m_wheelAngle + m_speed * dt / (2 * float(M_PI) * kWheelRadius) * 360, 360.0f);
    updateScenery();
    updateStatus();
}

void SampleLayer::updateScenery() {
    const Size win = m_layoutSize;
    if (m_hills != nullptr) {
        // At distance 2000 the hills have moved 800 points, which wraps to 160, so the sprite sits
        // at x = -160.
        m_hills->setPosition(-std::fmod(float(m_distance) * kHillsParallax, kHillsPeriod),
                             terrainHeight(m_distance) - 40);
    }

    // Texture offsets wrap at a whole number of repeats, so they stay small however far the
    // bike has ridden.
    const float groundU = float(std::fmod(m_distance, double(kGroundTexture)) / kGroundTexture);
    // A mirrored texture only looks the same after two picture lengths, so this wraps at 256
    // points rather than 128. At distance 456 the remainder is 200 and the offset 1.5625; wrapping
    // at 128 would flip the picture at each wrap.
    const float roadU = float(std::fmod(m_distance, double(2 * kRoadTexture)) / kRoadTexture);
    std::vector<Vertex>& ground = m_ground->vertices();
    std::vector<Vertex>& road = m_road->vertices();
    ground.clear();
    road.clear();
    const Color4B white{255, 255, 255, 255};
    for (float x = 0;; x += kStripStep) {
        // The last column is pulled back to the window's edge: at width 484 the columns end 472,
        // 480, 484. That column also ends the loop.
        const float sx = std::min(x, win.width);
        const double worldX = m_distance + sx;
        const float y = terrainHeight(worldX);
        // Slope from the heights one point to either side. The unit normal built from it keeps the
        // road 8 + 14 = 22 points thick on hills too, where a vertical offset would thin it. A
        // slope of 0.3 gives a normal of about (-0.29, 0.96).
        const float slope = (terrainHeight(worldX + 1) - terrainHeight(worldX - 1)) / 2;
        const float length = std::sqrt(1 + slope * slope);
        const Vec2 normal{-slope / length, 1 / length};
        ground.push_back({{sx, y}, white, {groundU + sx / kGroundTexture, 0}});
        // The lower edge takes its v from the height, so the picture hangs from the terrain line
        // without stretching: a height of 72 gives v = 0.28.
        ground.push_back({{sx, 0}, white, {groundU + sx / kGroundTexture, y / kGroundTexture}});
        road.push_back({Vec2(sx, y) + normal * kRoadAbove, white, {roadU + sx / kRoadTexture, 0}});
        road.push_back({Vec2(sx, y) - normal * kRoadBelow, white, {roadU + sx / kRoadTexture, 1}});
        if (sx >= win.width) {
            break;
        }
    }

    // The bike sits on the road with its wheels on the terrain line and leans with the tilt.
    const float bx = win.width * kBikeX;
    // World positions under the two wheels. At width 480 the bike is at x = 144 and the wheels at
    // 120.2 and 167.8.
    const double rearX = m_distance + bx - kWheelBase * kBikeScale;
    const double frontX = m_distance + bx + kWheelBase * kBikeScale;
    const float rearY = terrainHeight(rearX);
    const float frontY = terrainHeight(frontX);
    const float slopeDegrees =
        std::atan2(frontY - rearY, float(frontX - rearX)) * kRadiansToDegrees;
    // The wheel centres are at the bike's own y = 0, so it is raised by one wheel radius above the
    // mean of both terrain heights.
    m_bike->setPosition(bx, (rearY + frontY) / 2 + kWheelRadius);
    // The slope angle is positive uphill, while a positive rotation is the way the wheels roll
    // forward, hence the minus. Tilt beyond 0.3 g leans the bike no further.
    m_bike->setRotation(-slopeDegrees + std::clamp(m_tilt, -0.3f, 0.3f) * kLeanDegreesPerG);
    if (m_rearWheel != nullptr) {
        m_rearWheel->setRotation(m_wheelAngle);
        m_frontWheel->setRotation(m_wheelAngle);
    }
}

void SampleLayer::updateStatus() {
    const Director* director = Director::getInstance();
    const Size pixels = director->getWinSizeInPixels();
    // Indexed by getThrottle, so the order has to follow its values 0, 1 and 2.
    const char* throttle[] = {"coast", "accelerate", "brake"};
    char text[512];
    std::snprintf(text, sizeof text,
                  "Window %.0fx%.0f px, design %.0fx%.0f pt\n"
                  "Touches %zu, throttle %s, speed %.0f pt/s\n"
                  "Tilt %+.2f g, last key %s\n"
                  "Right half or Up/W accelerates, left half or Down/S brakes, "
                  "Left/A and Right/D tilt, Esc is Back",
                  pixels.width, pixels.height, m_layoutSize.width, m_layoutSize.height,
                  m_touches.size(), throttle[getThrottle()], m_speed, m_tilt, m_lastKey.c_str());
    // Labels render their text into a texture: only when it changes.
    if (m_statusText != text) {
        m_statusText = text;
        m_status->setString(m_statusText);
    }
}

void SampleLayer::onTouchesBegan(const Touches& touches, Event*) {
    for (Touch* touch : touches) {
        const Vec2 location = touch->getLocation();
        m_touches.emplace_back(touch->getID(), location);
        Sprite* marker = Sprite::createWithTexture(m_markerTexture.get());
        marker->setScale(2 * kTouchDrawRadius / kMarkerSize);
        marker->setPosition(location);
        addChild(marker, 30);
        // If the id still has a marker, that one is removed before the map entry is overwritten;
        // otherwise it would stay on screen with nothing left to find it by.
        if (auto old = m_markers.find(touch->getID()); old != m_markers.end()) {
            removeChild(old->second, true);
        }
        m_markers[touch->getID()] = marker;
    }
}

// Locations change in place, which keeps the order getThrottle relies on.
void SampleLayer::onTouchesMoved(const Touches& touches, Event*) {
    for (Touch* touch : touches) {
        for (auto& [id, location] : m_touches) {
            if (id == touch->getID()) {
                location = touch->getLocation();
            }
        }
        if (auto marker = m_markers.find(touch->getID()); marker != m_markers.end()) {
            marker->second->setPosition(touch->getLocation());
        }
    }
}

// Common end of a touch, whether ended or cancelled. Every entry with the id goes, so an id that
// was added twice leaves none behind, and the remaining fingers keep their order.
void SampleLayer::lift(const Touches& touches) {
    for (Touch* touch : touches) {
        std::erase_if(m_touches, [&](const auto& entry) { return entry.first == touch->getID(); });
        if (auto marker = m_markers.find(touch->getID()); marker != m_markers.end()) {
            removeChild(marker->second, true);
            m_markers.erase(marker);
        }
    }
}

void SampleLayer::onTouchesEnded(const Touches& touches, Event*) {
    lift(touches);
}

void SampleLayer::onTouchesCancelled(const Touches& touches, Event*) {
    lift(touches);
}

void SampleLayer::didAccelerate(const Acceleration& acceleration) {
    // Kept unclamped, so the status text shows the full reading while updateScenery limits the
    // lean.
    m_tilt = float(acceleration.x);
}

void SampleLayer::keyBackClicked() {
    m_lastKey = "Back";
    DDSharers::showExitConfirmDlg();
}

void SampleLayer::keyMenuClicked() {
    m_lastKey = "Menu";
}
