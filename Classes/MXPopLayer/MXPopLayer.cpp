/*
 * Builds the shared frame of the race pop-ups and runs their life cycle. Set-up retains the race
 * controller, then stacks a fading shade, a growing panel and a menu inside that panel; the
 * helpers place pictures and buttons relative to the panel's centre, so they need set-up to have
 * succeeded. A press normally ends in close(), which reverses the animation, runs the caller's
 * follow-up and only then takes the pop-up out of its parent.
 */
#include "MXPopLayer.h"

#include "MXLevelUILayer.h"
#include "SHLanguages.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace {

constexpr const char* kPanelImage = "iui/help_db.png";
constexpr const char* kButtonSound = "button.mp3";

} // namespace

MXPopLayer::~MXPopLayer() {
    if (m_raceController != nullptr) {
        m_raceController->release();
    }
}

bool MXPopLayer::initWithRaceController(engine::Vec2, MXLevelUILayer* raceController) {
    if (!Layer::init()) {
        return false;
    }
    m_raceController = raceController;
    // A null controller is accepted; the destructor balances this retain with its release.
    if (m_raceController != nullptr) {
        m_raceController->retain();
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Every panel grows from, and shrinks back to, the middle of the window.
    m_origin = {win.width / 2, win.height / 2};

    m_shade = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, win.width, win.height);
    addChild(m_shade);
    m_shade->runAction(engine::FadeTo::create(kAnimationTime, kShadeOpacity));

    m_panel = engine::Sprite::create(kPanelImage);
    if (m_panel == nullptr) {
        // An empty sprite stands in for a missing picture, so later code can use the panel without
        // null checks.
        m_panel = engine::Sprite::create();
    }
    m_panel->setPosition(m_origin);
    m_panel->setScale(0);
    addChild(m_panel);
    m_panel->runAction(engine::Spawn::create({engine::ScaleTo::create(kAnimationTime, 1.0f),
                                              engine::MoveTo::create(kAnimationTime, m_origin)}));

    m_menu = engine::Menu::create();
    // With the menu at the panel's corner, item positions share the panel's coordinates and the
    // same offsets work for buttons and sprites.
    m_menu->setPosition(0, 0);
    m_panel->addChild(m_menu);
    return true;
}

engine::Vec2 MXPopLayer::panelCentre() const {
    return m_panel->getAnchorPointInPoints();
}

void MXPopLayer::showPanelImage(const std::string& image) {
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image)) {
        m_panel->setTexture(texture);
        m_panel->setTextureRect({{0, 0}, texture->getContentSize()});
    }
}

std::string MXPopLayer::localisedFile(const std::string& image) {
    return SHLanguages::curLanguages()->valueForFile(image);
}

engine::Sprite* MXPopLayer::addToPanel(const std::string& image, engine::Vec2 offset, int zOrder) {
    engine::Sprite* sprite = engine::Sprite::create(image);
    if (sprite != nullptr) {
        sprite->setPosition(panelCentre() + offset);
        m_panel->addChild(sprite, zOrder);
    }
    return sprite;
}

engine::MenuItem* MXPopLayer::addButton(const std::string& normal, const std::string& selected,
                                        engine::Vec2 offset, std::function<void()> pressed) {
    engine::MenuItemImage* item = engine::MenuItemImage::create(
        normal, selected, "", [pressed = std::move(pressed)](engine::Ref*) { pressed(); });
    if (item == nullptr) {
        return nullptr;
    }
    item->setPosition(panelCentre() + offset);
    m_menu->addChild(item);
    return item;
}

void MXPopLayer::putRaceControllerOnStage() {
    // The check keeps onEnter() from running a second time on a controller that is already
    // running.
    if (m_raceController != nullptr && !m_raceController->isRunning()) {
        m_raceController->onEnter();
    }
}

void MXPopLayer::close(std::uint8_t shadeOpacity, std::function<void()> followUp) {
    // The sound comes before the guard, so a repeated call still clicks but starts nothing.
    engine::Sound::current().playEffect(kButtonSound);
    // A second press while the panel shrinks would run a second follow-up.
    if (m_closing) {
        return;
    }
    // Never reset: a pop-up closes once.
    m_closing = true;
    m_menu->setEnabled(false);
    // A close within the first 0.2 s would otherwise leave the opening fade competing with this
    // one; the panel's actions are stopped for the same reason.
    m_shade->stopAllActions();
    m_shade->runAction(engine::FadeTo::create(kAnimationTime, shadeOpacity));
    m_panel->stopAllActions();
    // The follow-up may pop the scene this pop-up is in: keep it alive until the end.
    retain();
    m_panel->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::ScaleTo::create(kAnimationTime, 0.0f),
                                engine::MoveTo::create(kAnimationTime, m_origin)}),
         engine::CallFunc::create([this, followUp = std::move(followUp)] {
             // The follow-up runs while the pop-up is still retained, so it may use members such
             // as the race controller. The release comes last because it may destroy the pop-up.
             if (followUp) {
                 followUp();
             }
             removeFromParentAndCleanup(true);
             release();
         })}));
}
