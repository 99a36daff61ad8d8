/*
 * Runs the screen around one race: backgrounds, HUD, hints, pop-ups, zoom and the result.
 * createLevelUI sets the modes and init builds the backgrounds first, then the level layer, which
 * createLevelAndInitBG replaces whole on each restart while the backgrounds and hint labels stay.
 * Each frame update turns a smoothed speed into the zoom of the level and its backgrounds. Pop-ups
 * take this layer off the stage through onExit, and onEnter brings it back with a resume hint.
 * completeGame and unfinishedGame fill the result fields, and completeGame also stores the finish
 * through MXInfo.
 */
#include "MXLevelUILayer.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDataStage.h"
#include "CNCommon.h"
#include "CNPhysics.h"
#include "MXBike.h"
#include "MXFollow.h"
#include "MXInfo.h"
#include "MXLevelStarInfoTable.h"
#include "MXPopCompleteGame.h"
#include "MXPopLookVideo.h"
#include "MXPopPauseGame.h"
#include "MXPopStopVideo.h"
#include "MXUtility.h"
#include "SHAssert.h"
#include "SHLanguages.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <algorithm>

namespace {

constexpr const char* kStoreBackToGameNotification = "NOTIFICATION_STORE_BACK_TO_GAME";
constexpr const char* kButtonSound = "button.mp3";

// Hint labels.
constexpr const char* kHintFont = "Helvetica-Bold";
constexpr float kHintFontSize = 32;              // points
constexpr float kHintDrop = 88;                  // points below the window's top edge
constexpr engine::Vec2 kHintShadowOffset{2, -2}; // points
constexpr float kHintLabelFade = 0.2f;           // s
constexpr float kHintShadowFade = 0.1f;          // s

// Watch mode's opening.
constexpr float kWatchOpening = 0.4f;  // s
constexpr float kLetterboxTravel = 24; // points
// 191 of 255 leaves the bars about three quarters opaque.
constexpr std::uint8_t kLetterboxOpacity = 191;

// HUD of ride mode.
constexpr float kHudInset = 32;                  // points from the top and side edges
constexpr float kHelpButtonInset = 84;           // points from the right edge
constexpr engine::Vec2 kTriesLabelOffset{24, 0}; // from the tries icon's anchor point
constexpr float kTitleSpace = -2;                // points between the title's glyphs
constexpr int kGlyphsFromFrames = 1;             // glyph pictures are sprite-frame names
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;

// Controls hint of the first ten levels.
constexpr int kOperateHintLevels = 10;
constexpr int kOperateHintZOrder = 2;
constexpr float kOperateHintTime = 0.2f; // s, in and out
constexpr std::uint8_t kOperateShadeAlpha = 127;
constexpr engine::Vec2 kOperateBlinkAt{240, 36}; // in the hint's coordinates
constexpr float kOperateBlinkTime = 1.0f;        // s, each way
constexpr float kNarrowHintScale = 0.9f;         // windows narrower than the design width

// Watch mode's stop button.
constexpr engine::Vec2 kStopButtonInset{54, 47}; // from the top-right corner, points
// Twice kStopButtonInset.x: the button starts 54 points beyond the right edge and has to stop 54
// points inside it, so the two values change together.
constexpr float kStopButtonTravel = 108;         // points it slides in from the right

// Where the backgrounds sit against the ride when it is built; the camera then moves them.
constexpr engine::Vec2 kNearStartRate{0.25f, 0.125f};
constexpr engine::Vec2 kFarStartRate{0.0625f, 0.03125f};

// Kept in double so that a long race's frame count is multiplied without float error;
// secondsFromFrames narrows only the product.
constexpr double kSecondsPerFrame = 1.0 / kCNFramesPerSecond;

std::string triesText(unsigned tries) {
    return "x" + std::to_string(tries);
}

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

std::string localised(const std::string& text) {
    return SHLanguages::curLanguages()->valueForString(text);
}

// A picture of the scene's stage record, or an empty sprite so the parallax and zoom still have
// their layers when a picture is missing.
engine::Sprite* backgroundSprite(const std::string& path) {
    if (!path.empty()) {
        if (engine::Sprite* sprite = engine::Sprite::create(path)) {
            return sprite;
        }
    }
    return engine::Sprite::create();
}

engine::Label* hintLabel(const std::string& text, engine::Vec2 position, engine::Color3B color) {
    engine::Label* label = engine::Label::create(text, kHintFont, kHintFontSize);
    if (label != nullptr) {
        label->setPosition(position);
        label->setColor(color);
    }
    return label;
}

void setNodeOpacity(engine::Node* node, std::uint8_t opacity) {
    if (node != nullptr) {
        node->setOpacity(opacity);
    }
}

void fadeOut(engine::Node* node, float seconds) {
    if (node != nullptr) {
        node->runAction(engine::FadeOut::create(seconds));
    }
}

} // namespace

// Returns a scene even when the layer could not be built; it is then empty.
engine::Scene* MXLevelUILayer::createScene(int sceneIndex, int levelIndex, MXCameraMode cameraMode,
                                           MXGameMode gameMode, MXRacePhase racePhase) {
    engine::Scene* scene = engine::Scene::create();
    if (MXLevelUILayer* layer =
            createLevelUI(sceneIndex, levelIndex, cameraMode, gameMode, racePhase)) {
        scene->addChild(layer);
    }
    return scene;
}

// The modes and indices are stored before init runs, because init chooses what to build from them.
// The caller gets an autoreleased layer and must add it to a parent to keep it.
MXLevelUILayer* MXLevelUILayer::createLevelUI(int sceneIndex, int levelIndex,
                                              MXCameraMode cameraMode, MXGameMode gameMode,
                                              MXRacePhase racePhase) {
    auto* layer = new MXLevelUILayer;
    layer->m_sceneIndex = sceneIndex;
    layer->m_levelIndex = levelIndex;
    layer->m_cameraMode = cameraMode;
    layer->m_gameMode = gameMode;
    layer->m_racePhase = racePhase;
    if (gameMode == kMXGameModeSingle) {
        const BKDataGame* game = BKDataGame::shareGame();
        layer->m_motoId = static_cast<int>(game->motoID);
        layer->m_roleId = static_cast<int>(game->characterID);
        SH_ASSERT(layer->m_motoId != 0 && layer->m_roleId != 0);
    }
    if (!layer->init()) {
        // Drops the reference that new gave, so the destructor runs and takes the notification
        // observer away again.
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

// Sets the resource directory flag that init cleared back to true before the scene below returns,
// whichever button closed the dialog.
void MXBackToLobbyFromRank::dialogWillCloseWithButton(SHUI::SHDialogBase*, MXRankDlgButton) {
    MXUtility::setResourceDirectory(true);
    engine::Director::getInstance()->popScene();
}

MXLevelUILayer::MXLevelUILayer() {
    // While a race is played the lives dialogs and host messages hold back.
    BKDataShare::shareData()->setIsPlayingGame(true);
    engine::Sound::current().stopBackgroundMusic();
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&MXLevelUILayer::didReceiveStoreBackToGameNotification),
        kStoreBackToGameNotification, nullptr);
}

MXLevelUILayer::~MXLevelUILayer() {
    // A watched recording is pushed over a race still in play: that race keeps its music and
    // sounds.
    if (m_cameraMode != kMXCameraModeWatch) {
        BKDataShare::shareData()->setIsPlayingGame(false);
        engine::Sound& sound = engine::Sound::current();
        sound.resumeBackgroundMusic();
        sound.stopAllEffects();
    }
    // The centre was given a plain pointer to this layer, so leaving the entry would let a later
    // notification call a destroyed object.
    engine::NotificationCenter::getInstance()->removeObserver(this, kStoreBackToGameNotification);
}

// Order matters here: the resource directory is switched before pictures are loaded, and the
// backgrounds exist before createLevelAndInitBG positions them without a null check. The title
// comes last, so the first build of the level finds no title label to update.
bool MXLevelUILayer::init() {
    if (!SHKeyPadLayer::init()) {
        return false;
    }
    MXUtility::setResourceDirectory(false);
    MXInfo::setIsFirstPlay(m_sceneIndex, m_levelIndex, false);
    scheduleUpdate();

    createBackgrounds();
    createLevelAndInitBG();
    if (m_cameraMode == kMXCameraModeWatch) {
        createWatchDecoration();
    } else if (m_gameMode == kMXGameModeSingle) {
        createTitleAndOperateHint();
    }
    return true;
}

// Called once from init, for single rides only. The title stays for the layer's lifetime, and
// later rebuilds of the level just set its text again.
void MXLevelUILayer::createTitleAndOperateHint() {
    const engine::Size win = winSize();
    m_titleLabel = MXUtility::font_level_num(kGlyphsFromFrames, kAlignCentre, 0, 0);
    if (m_titleLabel != nullptr) {
        m_titleLabel->setTextWithSpace(MXUtility::getStageLevelTitle(m_sceneIndex, m_levelIndex),
                                       kTitleSpace, kGlyphsFromFrames, kAlignCentre);
        m_titleLabel->setPosition(win.width / 2,
                                  win.height - kHudInset - m_titleLabel->getMaxHeight() / 2);
        addChild(m_titleLabel);
    }

    // Only level indices 0 to 9 of scene 0 go on to the controls hint.
    if (m_sceneIndex != 0 || m_levelIndex >= kOperateHintLevels) {
        return;
    }
    // Starts fully transparent and fades to half black. It shares its z-order with the hint and is
    // added first, so it is drawn beneath it.
    m_hintShade = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, win.width, win.height);
    addChild(m_hintShade, kOperateHintZOrder);
    m_hintShade->runAction(engine::FadeTo::create(kOperateHintTime, kOperateShadeAlpha));

    const std::string hint = SHLanguages::curLanguages()->valueForFile("iui/operate_hint.png");
    engine::MenuItemImage* item = engine::MenuItemImage::create(
        hint, hint, this, engine::menu_selector(&MXLevelUILayer::menuCloseOperateHintCallback));
    if (item != nullptr) {
        // A tap anywhere on the design area closes it.
        item->setContentSize({480, 320});
        // On a narrow window the 480-point item shrinks to 432 points.
        item->setScale(win.width < 480 ? kNarrowHintScale : 1.0f);
        if (engine::Sprite* blink = engine::Sprite::create(
                SHLanguages::curLanguages()->valueForFile("loading/l_text2.png"))) {
            blink->setPosition(kOperateBlinkAt);
            item->addChild(blink);
            blink->runAction(engine::RepeatForever::create(
                engine::Sequence::create({engine::FadeOut::create(kOperateBlinkTime),
                                          engine::FadeIn::create(kOperateBlinkTime)})));
        }
    }
    m_operateHint = item != nullptr ? engine::Menu::createWithItem(item) : engine::Menu::create();
    // One and a half window heights puts the hint's centre above the top edge, from where it
    // slides down to the middle.
    m_operateHint->setPosition(win.width / 2, win.height * 1.5f);
    addChild(m_operateHint, kOperateHintZOrder);
    m_operateHint->runAction(
        engine::MoveTo::create(kOperateHintTime, {win.width / 2, win.height / 2}));
    // Holds the start back while the hint is up; menuCloseOperateHintCallback sets it to true
    // again.
    m_startAllowed = false;
}

void MXLevelUILayer::menuCloseOperateHintCallback(engine::Ref*) {
    const engine::Size win = winSize();
    if (m_operateHint != nullptr) {
        // Disabled at once, so that a second tap during the slide out does not run this callback
        // again.
        m_operateHint->setEnabled(false);
        m_operateHint->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kOperateHintTime, {win.width / 2, win.height * 1.5f}),
             engine::RemoveSelf::create()}));
        // RemoveSelf takes the node away when the slide ends, so the pointer is dropped now
        // instead of being left to dangle. The shade below is handled the same way.
        m_operateHint = nullptr;
    }
    if (m_hintShade != nullptr) {
        m_hintShade->runAction(engine::Sequence::create(
            {engine::FadeTo::create(kOperateHintTime, 0), engine::RemoveSelf::create()}));
        m_hintShade = nullptr;
    }
    m_startAllowed = true;
}

// Builds three layers from back to front, all at z-order -1, where the order of adding decides
// what covers what: the endless picture, then m_bg3, then m_bg2. The level layer later joins them
// at the same z-order.
void MXLevelUILayer::createBackgrounds() {
    const engine::Size win = winSize();
    const bool known = SH_ASSERT(m_sceneIndex >= 0 && m_sceneIndex < kBKSceneCount);
    // An index outside the stage list gets a default record, so g_bkAloneScene is not read past
    // its end.
    const BKDataStage stage = known ? g_bkAloneScene[m_sceneIndex] : BKDataStage();

    m_endlessBackground = backgroundSprite(stage.backgroundInfinity);
    const engine::Size endless = m_endlessBackground->getContentSize();
    m_endlessBackground->setAnchorPoint({0, 0});
    m_endlessBackground->setPosition(0, 0);
    // Stretches a picture that is too small and leaves a larger one at its size. A 400-point
    // picture in a 480-point window gets 1.2. Width and height are treated separately, so
    // proportions may change; an empty sprite's zero size skips the division.
    m_endlessBackground->setScaleX(
        endless.width > 0 && win.width > endless.width ? win.width / endless.width : 1.0f);
    m_endlessBackground->setScaleY(
        endless.height > 0 && win.height > endless.height ? win.height / endless.height : 1.0f);
    addChild(m_endlessBackground, -1);

    // The scrolling backgrounds repeat their picture across a wide texture rectangle.
    auto scrolling = [this](const std::string& path) {
        engine::Sprite* sprite = backgroundSprite(path);
        if (engine::Texture2D* texture = sprite->getTexture()) {
            texture->setFilter(engine::TextureFilter::Linear);
            // Repeats sideways only. The rectangle set below is as wide as kBackgroundRepeatWidth,
            // and without Repeat the part past the picture's own width would smear its last
            // column.
            texture->setWrap(engine::TextureWrap::Repeat, engine::TextureWrap::ClampToEdge);
            engine::Rect rect = sprite->getTextureRect();
            rect.size.width = kBackgroundRepeatWidth;
            sprite->setTextureRect(rect);
        }
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(0, 0);
        addChild(sprite, -1);
        return sprite;
    };
    m_bg3 = scrolling(stage.background3);
    m_bg2 = scrolling(stage.background2);
}

// Everything here moves for kWatchOpening seconds, so the black curtain lifts while the bars and
// the stop button arrive.
void MXLevelUILayer::createWatchDecoration() {
    const engine::Size win = winSize();
    engine::LayerColor* curtain =
        engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, win.width, win.height);
    if (curtain != nullptr) {
        addChild(curtain);
        curtain->runAction(engine::Sequence::create(
            {engine::FadeOut::create(kWatchOpening), engine::RemoveSelf::create()}));
    }
    // Letterbox bars slide in from the top and bottom edges.
    for (const bool top : {false, true}) {
        engine::Sprite* bar = engine::Sprite::create("iui/bf_hb.png");
        if (bar == nullptr) {
            continue;
        }
        const float width = bar->getContentSize().width;
        // Anchored at its top-left corner, the bottom bar starts wholly below the window at y = 0
        // and rises 24 points into view.
        bar->setAnchorPoint({0, 1});
        bar->setOpacity(kLetterboxOpacity);
        bar->setScaleX(width > 0 && win.width > width ? win.width / width : 1.0f);
        // The flip turns the bar around its anchor, so it extends upwards from the window's top
        // edge and starts out of sight like the bottom one.
        if (top) {
            bar->setScaleY(-1);
        }
        bar->setPosition(0, top ? win.height : 0);
        addChild(bar);
        bar->runAction(
            engine::MoveBy::create(kWatchOpening, {0, top ? -kLetterboxTravel : kLetterboxTravel}));
    }

    const std::string normal = SHLanguages::curLanguages()->valueForFile("iui/stop_1.png");
    const std::string selected = SHLanguages::curLanguages()->valueForFile("iui/stop_2.png");
    m_stopItem = engine::MenuItemImage::create(
        normal, selected, this, engine::menu_selector(&MXLevelUILayer::menuStopPlayCallback));
    engine::Menu* menu =
        m_stopItem != nullptr ? engine::Menu::createWithItem(m_stopItem) : engine::Menu::create();
    if (m_stopItem != nullptr) {
        // It slides in from beyond the right edge.
        m_stopItem->setPosition(win.width + kStopButtonInset.x, win.height - kStopButtonInset.y);
    }
    menu->setPosition(0, 0);
    addChild(menu);
    // The menu moves and not the item, so the item's own position stays beyond the edge;
    // menuStopPlayCallback has to convert it to world space to find the button.
    menu->runAction(engine::MoveBy::create(kWatchOpening, {-kStopButtonTravel, 0}));
}

// Builds the race, and rebuilds it on every restart. The old level layer is removed first; the
// state of the previous attempt is then cleared, except for the number of tries when m_retryMark
// is set.
void MXLevelUILayer::createLevelAndInitBG() {
    if (m_levelLayer != nullptr) {
        removeChild(m_levelLayer, true);
        m_levelLayer = nullptr;
        // A restart may already be scheduled when another one is asked for. Dropping it keeps the
        // new race from being thrown away a moment later.
        unschedule(engine::schedule_selector(&MXLevelUILayer::resetGameCallback));
    }
    m_levelLayer = MXLevelLayer::createLevel(m_sceneIndex, m_levelIndex, m_cameraMode, m_gameMode,
                                             m_racePhase, this);
    if (!SH_ASSERT(m_levelLayer != nullptr)) {
        // m_levelLayer is null from here on, which is why update, pauseGame and the other users
        // test it.
        return;
    }
    // After the backgrounds at the same z-order, so above them.
    addChild(m_levelLayer, -1);
    m_levelLayer->setAnchorPoint({0, 0});
    const engine::Vec2 p = m_levelLayer->getPosition();
    // Nearer things follow the ride more. With the level at (-160, -80) the near background goes
    // to (-40, -10) and the far one to (-10, -2.5).
    m_bg2->setPosition(p.x * kNearStartRate.x, p.y * kNearStartRate.y);
    m_bg3->setPosition(p.x * kFarStartRate.x, p.y * kFarStartRate.y);

    if (m_cameraMode == kMXCameraModeWatch) {
        // A watched run has no touch to start it, so a timer on the level layer does.
        m_levelLayer->scheduleOnce(engine::schedule_selector(&MXLevelLayer::autoStartCallback),
                                   kAutoStartDelay);
    }
    m_newRecord = false;
    // Speeds of the previous attempt would otherwise still count in the mean and zoom the new
    // race.
    m_speedWindow.clear();

    if (m_cameraMode == kMXCameraModeRide && m_gameMode == kMXGameModeSingle) {
        // The mark works for one rebuild: it keeps the tries left from the last attempt and is
        // cleared here. Without it the level counts as fresh and gets the full kTriesPerLevel.
        if (m_retryMark) {
            m_retryMark = false;
        } else {
            m_triesCount = kTriesPerLevel;
        }
        createAloneUI();
        if (m_titleLabel != nullptr) {
            m_titleLabel->setText(MXUtility::getStageLevelTitle(m_sceneIndex, m_levelIndex));
        }
    }
    if (m_hudMenu != nullptr) {
        // Undoes disableHudMenu, which may have been called during the last race.
        m_hudMenu->setEnabled(true);
    }
    if (m_cameraMode == kMXCameraModeRide) {
        createHintLabels();
    }
}

// The labels are made on the first ride and reused after that. Each call brings them to the state
// before a start: the start hint visible, the resume hint present but transparent, so later
// changes need only opacity.
void MXLevelUILayer::createHintLabels() {
    const engine::Size win = winSize();
    const engine::Vec2 at{win.width / 2, win.height - kHintDrop};
    const engine::Color3B white = engine::Color3B::white();
    const engine::Color3B black{0, 0, 0};

    m_startHintShown = true;
    if (m_startHint != nullptr) {
        setNodeOpacity(m_startHint, 255);
        setNodeOpacity(m_startHintShadow, 255);
    } else {
        const std::string text = localised("Touch To Start!");
        m_startHint = hintLabel(text, at, white);
        m_startHintShadow = hintLabel(text, at + kHintShadowOffset, black);
        if (m_startHint != nullptr) {
            // The text goes one z-order above its shadow, which stays at 0.
            addChild(m_startHint, 1);
        }
        if (m_startHintShadow != nullptr) {
            addChild(m_startHintShadow);
        }
    }

    m_resumeHintShown = false;
    if (m_resumeHint == nullptr) {
        const std::string text = localised("Touch To Resume!");
        m_resumeHint = hintLabel(text, at, white);
        m_resumeHintShadow = hintLabel(text, at + kHintShadowOffset, black);
        if (m_resumeHint != nullptr) {
            addChild(m_resumeHint, 1);
        }
        if (m_resumeHintShadow != nullptr) {
            addChild(m_resumeHintShadow);
        }
    }
    setNodeOpacity(m_resumeHint, 0);
    setNodeOpacity(m_resumeHintShadow, 0);
}

// Throws the old HUD away and builds it again from m_triesCount, so it can be called at any time,
// as unfinishedGame does after a failed run.
void MXLevelUILayer::createAloneUI() {
    const engine::Size win = winSize();
    if (m_hudMenu != nullptr) {
        removeChild(m_hudMenu, true);
        m_hudMenu = nullptr;
        // The item is a child of the menu just removed, so its pointer must go with it. The same
        // holds for the tries label and its icon below.
        m_helpItem = nullptr;
    }
    if (m_triesIcon != nullptr) {
        removeChild(m_triesIcon, true);
        m_triesIcon = nullptr;
        m_triesLabel = nullptr;
    }

    m_triesIcon = engine::Sprite::create("iui/chance.png");
    if (m_triesIcon == nullptr) {
        // The empty sprite gives the tries label a parent, so the count still shows without its
        // picture.
        m_triesIcon = engine::Sprite::create();
    }
    m_triesIcon->setPosition(kHudInset, win.height - kHudInset);
    addChild(m_triesIcon);
    m_triesLabel = MXUtility::font_life_num(kGlyphsFromFrames, kAlignLeft, 0, 0);
    if (m_triesLabel != nullptr) {
        m_triesLabel->setText(triesText(m_triesCount));
        m_triesLabel->setAnchorPoint({0, 0.5f});
        // The label is a child of the icon, so its position is in the icon's own coordinates and
        // has to start from the anchor point to line up with the icon.
        m_triesLabel->setPosition(m_triesIcon->getAnchorPointInPoints() + kTriesLabelOffset -
                                  engine::Vec2{0, m_triesLabel->getMaxHeight() / 2});
        m_triesIcon->addChild(m_triesLabel);
    }

    std::vector<engine::MenuItem*> items;
    if (engine::MenuItemImage* pause = engine::MenuItemImage::create(
            "iui/zt_1.png", "iui/zt_2.png", this,
            engine::menu_selector(&MXLevelUILayer::menuPauseGameCallback))) {
        pause->setPosition(win.width - kHudInset, win.height - kHudInset);
        items.push_back(pause);
    }
    // Every level can show its shipped run.
    m_helpItem =
        engine::MenuItemImage::create("iui/video1.png", "iui/video2.png", this,
                                      engine::menu_selector(&MXLevelUILayer::menuHelpCallback));
    if (m_helpItem != nullptr) {
        m_helpItem->setPosition(win.width - kHelpButtonInset, win.height - kHudInset);
        items.push_back(m_helpItem);
    }
    m_hudMenu = engine::Menu::createWithArray(items);
    m_hudMenu->setPosition(0, 0);
    addChild(m_hudMenu);
}

void MXLevelUILayer::disableHudMenu() {
    if (m_hudMenu != nullptr) {
        m_hudMenu->setEnabled(false);
    }
}

// Changes the count and the label together; writing m_triesCount alone would leave the old number
// on screen until the HUD is rebuilt.
void MXLevelUILayer::setTriesCount(unsigned tries) {
    m_triesCount = tries;
    if (m_triesLabel != nullptr) {
        m_triesLabel->setText(triesText(tries));
    }
}

// -- Per frame -------------------------------------------------------------------------------

float MXLevelUILayer::currentSpeed() const {
    // Needs a level layer, which update has checked. A ride takes the speed of the bike's chassis,
    // while a watched run has only the ghost's wheel speed to go by. With no bike or ghost it is
    // 0, which lets the zoom settle back to 1.
    if (m_cameraMode == kMXCameraModeRide) {
        const MXBike* bike = m_levelLayer->getBike();
        return bike != nullptr ? bike->getChassisBody()->GetLinearVelocity().Length() : 0.0f;
    }
    const MXShadow* ghost = m_levelLayer->getFollowedGhost();
    return ghost != nullptr ? ghost->getWheelSpeed() : 0.0f;
}

// Does nothing while the level is paused, so neither the zoom nor the speed window moves then.
void MXLevelUILayer::update(float) {
    if (m_levelLayer == nullptr || m_levelLayer->isPaused()) {
        return;
    }
    if (m_cameraMode == kMXCameraModeRide && m_levelLayer->isStarted()) {
        // The flags make each fade run once; without them a new FadeOut would be started in every
        // frame of the race.
        if (m_startHintShown) {
            m_startHintShown = false;
            fadeOut(m_startHint, kHintLabelFade);
            fadeOut(m_startHintShadow, kHintShadowFade);
        }
        if (m_resumeHintShown) {
            m_resumeHintShown = false;
            fadeOut(m_resumeHint, kHintLabelFade);
            fadeOut(m_resumeHintShadow, kHintShadowFade);
        }
    }

    // Capped before it enters the window, so one very fast frame cannot pull the mean beyond
    // kMaxZoomSpeed.
    m_speedWindow.push(std::min(currentSpeed(), kMaxZoomSpeed));
    const float mean = m_speedWindow.mean();

    // After a crash or a fall the view holds still.
    if (m_cameraMode == kMXCameraModeRide && m_levelLayer->isRideOver()) {
        const MXBike* bike = m_levelLayer->getBike();
        // A finished ride is over too, but its zoom goes on.
        if (bike == nullptr || !bike->isFinished()) {
            return;
        }
    }

    const float scale = m_levelLayer->getScale();
    const float aimed = 1 + mean * kZoomPerSpeed;
    // Covers only the share kZoomRate of the remaining gap in each frame, so the view eases
    // towards the aimed scale instead of jumping with the speed.
    const float zoom = scale + (aimed - scale) * kZoomRate;
    m_levelLayer->setScale(zoom);
    // The backgrounds zoom less, the farther away they are.
    m_bg2->setScale(4 / (1 / zoom + 3));
    // Both formulas give exactly 1 at zoom 1. At zoom 2 the near background gets 4 / 3.5, about
    // 1.14, and the far one 16 / 15.5, about 1.03.
    m_bg3->setScale(16 / (1 / zoom + 15));
}

// Runs when the scene first appears and again when a pop-up puts the layer back. resumeGame
// ignores a race that is not both started and paused, so the first call shows no resume hint.
void MXLevelUILayer::onEnter() {
    Layer::onEnter();
    resumeGame();
}

// The back key acts as the pause button in a single ride and does nothing in other modes. The null
// sender is fine because the pause callback ignores it.
void MXLevelUILayer::keyBackClicked() {
    if (m_cameraMode == kMXCameraModeRide && m_gameMode == kMXGameModeSingle) {
        menuPauseGameCallback(nullptr);
    }
}

// -- Race flow -------------------------------------------------------------------------------

void MXLevelUILayer::startGame() {
    resetGameCallback(0);
}

// Has the signature of a timer callback so that a restart can be scheduled; startGame calls it
// directly with a dummy time.
void MXLevelUILayer::resetGameCallback(float) {
    createLevelAndInitBG();
}

void MXLevelUILayer::menuResetCallback(engine::Ref*) {
    createLevelAndInitBG();
}

// Marks the level paused and stops the camera's follow action, which runs on the level layer
// itself. Nothing in resumeGame reverses this.
void MXLevelUILayer::pauseGame() {
    if (m_levelLayer == nullptr) {
        return;
    }
    m_levelLayer->setPaused(true);
    if (MXFollow* follow = m_levelLayer->getFollowAction()) {
        m_levelLayer->stopAction(follow);
    }
    engine::Sound::current().pauseAllEffects();
}

// Shows only the hint: the level stays paused, and update fades the hint once the level is no
// longer paused.
void MXLevelUILayer::resumeGame() {
    if (m_levelLayer != nullptr && m_levelLayer->isPaused() && m_levelLayer->isStarted()) {
        showResumeHint();
    }
}

void MXLevelUILayer::showResumeHint() {
    setNodeOpacity(m_resumeHint, 255);
    setNodeOpacity(m_resumeHintShadow, 255);
    m_resumeHintShown = true;
}

// The button is not looked at: closing the dialog leads to the resume hint in each case.
void MXLevelUILayer::dialogWillCloseWithButton(SHUI::SHDialogBase*, int) {
    resumeGame();
}

// The pop-up becomes a child of the scene, beside this layer, since a child of a layer taken off
// the stage would not run either. Without a parent scene nothing happens and the layer stays on
// stage.
void MXLevelUILayer::openPopUp(engine::Node* popUp) {
    engine::Node* scene = getParent();
    if (popUp == nullptr || scene == nullptr) {
        return;
    }
    // Off the stage, the race takes no touches and its timers (a pending rebuild, the end of a
    // watched run) wait until the pop-up puts it back.
    if (isRunning()) {
        onExit();
    }
    scene->addChild(popUp, kPopUpZOrder);
}

void MXLevelUILayer::menuPauseGameCallback(engine::Ref*) {
    // False while a pop-up is open, because openPopUp has called onExit. This keeps a second
    // pop-up from being stacked on the first; the help and stop callbacks test the same.
    if (!isRunning()) {
        return;
    }
    pauseGame();
    openPopUp(MXPopPauseGame::create({0, 0}, this));
    engine::Sound::current().playEffect(kButtonSound);
}

void MXLevelUILayer::menuHelpCallback(engine::Ref*) {
    if (!isRunning()) {
        return;
    }
    pauseGame();
    openPopUp(MXPopLookVideo::create({0, 0}, this));
    engine::Sound::current().playEffect(kButtonSound);
}

// Opens the stop dialog at the sender's place on screen, or at (0, 0) if the sender is no node
// with a parent. It does not call pauseGame: openPopUp taking the layer off the stage is enough to
// hold the run.
void MXLevelUILayer::menuStopPlayCallback(engine::Ref* sender) {
    if (!isRunning()) {
        return;
    }
    engine::Vec2 at{};
    if (auto* item = dynamic_cast<engine::Node*>(sender); item != nullptr && item->getParent()) {
        at = item->getParent()->convertToWorldSpace(item->getPosition());
    }
    openPopUp(MXPopStopVideo::create(at, this));
    engine::Sound::current().playEffect(kButtonSound);
}

// Pauses this race and pushes the watched run as a scene of its own, so the race remains below it
// and is there again when that scene is popped.
void MXLevelUILayer::menuPlayVideoCallback(engine::Ref*) {
    if (m_levelLayer != nullptr) {
        m_levelLayer->setPaused(true);
    }
    engine::Sound::current().pauseAllEffects();
    engine::Director::getInstance()->pushScene(createScene(
        m_sceneIndex, m_levelIndex, kMXCameraModeWatch, kMXGameModeSingle, kMXRacePhaseRace));
}

void MXLevelUILayer::videoOverCallback(float) {
    // The end of the run is handled as a press of the stop button, and passing the item makes the
    // dialog open at the button.
    menuStopPlayCallback(m_stopItem);
}

void MXLevelUILayer::completeGameCallback(float) {
    // The finish went to disk in the background: the result is shown once it is stored.
    MXInfo::waitUntilStored();
    const engine::Size win = winSize();
    openPopUp(MXPopCompleteGame::create({win.width / 2, win.height / 2}, this));
}

void MXLevelUILayer::uploadScore(int sceneIndex, int levelIndex, float seconds) {
    // Negative indices are dropped here, as the casts below would turn -1 into a huge level
    // number.
    if (sceneIndex >= 0 && levelIndex >= 0) {
        BKDataShare::shareData()->uploadScore(static_cast<unsigned>(sceneIndex),
                                              static_cast<unsigned>(levelIndex), seconds);
    }
}

void MXLevelUILayer::didReceiveStoreBackToGameNotification(engine::Ref*) {
    // The copy made in createLevelUI may be out of date after a visit to the store.
    m_motoId = static_cast<int>(BKDataGame::shareGame()->motoID);
    // onEnter must not run on a layer that is already on stage, so it is called only if a pop-up
    // had taken the layer off.
    if (!isRunning()) {
        onEnter();
    }
}

// -- Scoring ---------------------------------------------------------------------------------

float MXLevelUILayer::secondsFromFrames(int frames) {
    const float seconds = static_cast<float>(frames * kSecondsPerFrame);
    // Rounds to hundredths by adding a half and cutting off the rest. At 60 frames a second, 527
    // frames are 8.7833 s, which becomes 878.83, then 878, then 8.78.
    return static_cast<float>(static_cast<int>(seconds * 100 + 0.5f)) / 100;
}

int MXLevelUILayer::starsForTime(int sceneIndex, int levelIndex, float seconds) {
    const MXLevelStarInfo limits = MXLevelStarInfoFor(sceneIndex, levelIndex);
    if (limits.threeStars >= seconds) {
        return 3;
    }
    if (limits.twoStars >= seconds) {
        return 2;
    }
    return 1;
}

// Works out the result fields and stores the progress. completeGameCallback, which shows the
// result, waits for that storage to finish.
void MXLevelUILayer::completeGame() {
    const int frames = m_levelLayer != nullptr ? m_levelLayer->getFrameCount() : 0;
    const float seconds = secondsFromFrames(frames);
    m_stars = starsForTime(m_sceneIndex, m_levelIndex, seconds);
    m_time = seconds;

    // Compared in hundredths as shown: a tie is not a record. With no time stored yet (61440
    // frames, 1024 s) every finish is one.
    const float best = secondsFromFrames(MXInfo::getBestTimeOfLevel(m_sceneIndex, m_levelIndex));
    m_bestTime = best;
    if (best > seconds) {
        m_bestTime = seconds;
        m_newRecord = true;
        // The frame count is stored, not the rounded seconds, and is converted again on each read.
        MXInfo::setBestTimeOfLevel(m_sceneIndex, m_levelIndex, frames);
        MXInfo::setIsBreakRecord(m_sceneIndex, m_levelIndex, true);
    } else {
        MXInfo::setIsBreakRecord(m_sceneIndex, m_levelIndex, false);
    }
    // Stored stars only go up: a slower repeat shows its own count in m_stars but keeps the better
    // one on record.
    if (MXInfo::getStarNumOfLevel(m_sceneIndex, m_levelIndex) < m_stars) {
        MXInfo::setStarNumOfLevel(m_sceneIndex, m_levelIndex, m_stars);
    }
    MXInfo::unlockNextLevel(m_sceneIndex, m_levelIndex);
    m_completed = true;
}

void MXLevelUILayer::unfinishedGame() {
    m_stars = 0;
    // No real finish is negative, so -1 stands apart from every measured time.
    m_time = -1;
    // The best time is read but not changed, because a failed run has no time to compare with it.
    m_bestTime = secondsFromFrames(MXInfo::getBestTimeOfLevel(m_sceneIndex, m_levelIndex));
    m_completed = false;
    createAloneUI();
}
