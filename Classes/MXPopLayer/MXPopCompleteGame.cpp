/*
 * Builds the result pop-up of a race and carries out the player's choice on it. initComplete reads
 * the outcome once from the race controller and lays out title, stars, times, pictures and
 * buttons. It also fixes m_skipMode, which later decides what the next button does. A button
 * callback settles any cost in lives, puts the race controller back on the stage and closes the
 * pop-up with a follow-up step. That step pops the race scene or opens the garage or leaderboard,
 * from which the next attempt starts. Bike and rider changes come in separately, through the
 * refresh notification.
 */
#include "MXPopCompleteGame.h"

#include "BKDataCharacter.h"
#include "BKDataGame.h"
#include "BKDataMoto.h"
#include "BKDataShare.h"
#include "CNCommon.h"
#include "CNShake.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXShopLayer.h"
#include "MXUtility.h"
#include "SHAssert.h"
#include "SHDialogQueue.h"
#include "SHUtility.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <cstdio>

namespace {

constexpr const char* kRefreshNotification = "NOTIFICATION_REFRESH";
constexpr const char* kGameToLobbyNotification = "NOTIFICATION_GAME_TO_LOBBY";
constexpr const char* kToNextStageNotification = "NOTIFICATION_TO_NEXT_STAGE";
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kStarSound = "star.wav";

constexpr int kGlyphsFromFrames = 1;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;

// Stars and the record mark land: from 4× and faint to their size, one after the other.
constexpr float kStarStep = 0.2f;    // s between stars
// Equal to kStarStep, so each star touches down just as the next one appears.
constexpr float kStarLanding = 0.2f; // s
constexpr float kStarStartScale = 4.0f;
constexpr std::uint8_t kStarStartOpacity = 63;
// With a step of 44 points the three slots lie at x = 118, 162 and 206 from the plaque's anchor
// point.
constexpr engine::Vec2 kStarFirstSlot{118, 4}; // from the plaque's anchor point
constexpr float kStarSlotStep = 44;            // points

// The panel's shake when a star lands.
constexpr float kShakeTime = 0.1f;      // s
constexpr float kShakeAmplitude = 4;    // points
constexpr float kShakeInterval = 0.02f; // s

// Estimated width of a time display: 12 points a character plus 7 for the dot.
constexpr float kTimeCharWidth = 12;
constexpr float kTimeDotWidth = 7;
constexpr float kTimeDotDrop = 7; // points below the digits' middle

// Pictures on the rider and bike buttons.
constexpr engine::Vec2 kRolePictureOffset{-10, 1};
constexpr engine::Size kRolePictureBox{56, 56};
constexpr engine::Vec2 kMotoPictureOffset{-11, 6};
constexpr engine::Size kMotoPictureBox{102, 62};

// The skip button.
constexpr engine::Vec2 kSkipWordOffset{0, 3};
constexpr engine::Vec2 kSkipCountOffset{-2, -14};
constexpr float kSkipCountFontSize = 12;
constexpr float kSkipPulse = 1.1f;
constexpr float kSkipPulseTime = 0.6f; // s each way

// Falls back to a sprite without a picture when the path is empty or the file can't be loaded, so
// callers can position the result and add children without a null check.
engine::Sprite* spriteOrEmpty(const std::string& path) {
    engine::Sprite* sprite = path.empty() ? nullptr : engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

// A picture without a size, such as the stand-by from spriteOrEmpty, keeps its scale, since
// fitting it would mean dividing by zero.
void fitInto(engine::Sprite* picture, engine::Size box) {
    const engine::Size size = picture->getContentSize();
    if (size.width > 0 && size.height > 0) {
        picture->setScale(SHSupports::SHUtility::scaleFit(size, box));
    }
}

// The garage and the leaderboard open over the race before the next attempt: the garage when
// the level has been played and its last finish was no record, else the leaderboard. Their
// start button hands back to the race; leaving the leaderboard leaves the race.
void openPreRaceDialog(MXLevelUILayer* race) {
    if (race == nullptr) {
        return;
    }
    const int s = race->getSceneIndex();
    const int l = race->getLevelIndex();
    SHUI::SHDialogBase* dialog = nullptr;
    if (!MXInfo::isFirstPlay(s, l) && !MXInfo::isBreakRecord(s, l)) {
        dialog = MXShopLayer::create(s, l, 1, 0, race, race->getBackToLobbyFromRank());
    } else {
        dialog = MXRankDlg::create(s, l, race, race->getBackToLobbyFromRank());
    }
    // Without a dialog there is no start button to hand control back, so the race is started
    // directly instead of leaving the player on a screen with no way on.
    if (dialog == nullptr) {
        race->startGame();
        return;
    }
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
}

} // namespace

// Draws a time as two glyph labels with a picture of a dot between them, added as children of the
// node. The factor chooses the alignment around the offset: 0 starts the text there, 0.5 roughly
// centres it and 1 roughly ends it there. A null node is accepted and draws nothing.
void MXCreateTimeLabel(engine::Node* node, float seconds, engine::Vec2 offset, float factor) {
    if (node == nullptr) {
        return;
    }
    const int whole = static_cast<int>(seconds);
    // Adding 0.5 before the cast rounds to the nearest hundredth instead of cutting off. For 12.34
    // the whole part is 12 and the rest gives 34.5, cut to 34, so the labels read "12" and "34s".
    const int hundredths = static_cast<int>((seconds - static_cast<float>(whole)) * 100 + 0.5f);
    char wholeText[16];
    char hundredthsText[16];
    std::snprintf(wholeText, sizeof wholeText, "%d", whole);
    std::snprintf(hundredthsText, sizeof hundredthsText, "%02ds", hundredths);

    VXImageLabelSpriteFormated* a = MXUtility::font_n_fs(kGlyphsFromFrames, kAlignLeft, 0, 0);
    VXImageLabelSpriteFormated* b = MXUtility::font_n_fs(kGlyphsFromFrames, kAlignLeft, 0, 0);
    engine::Sprite* dot = spriteOrEmpty("iui/point.png");
    // Checked before anything is added to the node, so a missing glyph label leaves no half-built
    // time behind.
    if (a == nullptr || b == nullptr) {
        return;
    }
    a->setText(wholeText);
    a->setAnchorPoint({0, 0.5f});
    dot->setAnchorPoint({0, 0});
    b->setText(hundredthsText);
    b->setAnchorPoint({0, 0.5f});
    node->addChild(a);
    node->addChild(dot);
    node->addChild(b);

    const engine::Vec2 base = node->getAnchorPointInPoints();
    // The estimate counts the trailing "s" too: "12" and "34s" are 5 characters, so 5 × 12 + 7 =
    // 67 points. With factor 1 the text starts 67 points left of the offset; with factor 0 the
    // estimate has no effect.
    const float characters = static_cast<float>(a->getText().size() + b->getText().size());
    const int x =
        static_cast<int>(offset.x - (characters * kTimeCharWidth + kTimeDotWidth) * factor);
    a->setPosition(base + engine::Vec2{static_cast<float>(x), offset.y - a->getMaxHeight() / 2});
    // From here on the measured widths count, not the estimate: each part starts where the
    // previous one ends. The casts drop fractions so that every part begins on a whole point.
    const int x1 = static_cast<int>(static_cast<float>(x) + a->getTotalWidth());
    dot->setPosition(base + engine::Vec2{static_cast<float>(x1), offset.y - kTimeDotDrop});
    const int x2 = static_cast<int>(static_cast<float>(x1) + dot->getContentSize().width);
    b->setPosition(base + engine::Vec2{static_cast<float>(x2), offset.y - b->getMaxHeight() / 2});
}

// Returns an autoreleased pop-up, so the caller must add it to a parent or retain it. When
// initialisation fails the single reference from new is released, which destroys the object, and
// the result is null.
MXPopCompleteGame* MXPopCompleteGame::create(engine::Vec2 point, MXLevelUILayer* raceController) {
    auto* pop = new MXPopCompleteGame;
    if (!pop->initComplete(point, raceController)) {
        pop->release();
        return nullptr;
    }
    return engine::autoreleased(pop);
}

// Observing starts in the constructor, before initComplete has run, so the picture pointers may
// still be null when refresh is called. The destructor ends it, which also covers a pop-up whose
// initialisation failed.
MXPopCompleteGame::MXPopCompleteGame() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&MXPopCompleteGame::refresh), kRefreshNotification,
        nullptr);
}

MXPopCompleteGame::~MXPopCompleteGame() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kRefreshNotification);
}

// Tells whether the level that the next button leads to is already unlocked. The steps must match
// those in nextLevelCallback, otherwise the button would offer one level and open another. The
// answer is also true where no following level needs an unlock, as after the last scene.
bool MXPopCompleteGame::isNextLevelOpen(int s, int l) {
    if (s == 0) {
        if (l <= 8) {
            return true;
        }
        // Scene 0 is walked one by one up to level 10 and then in steps of two: 9 leads to 10, 10
        // to 12, 11 to 13. From 38 on the next stop is the first level of scene 1.
        if (l == 9) {
            return MXInfo::isLevelUnlocked(0, 10);
        }
        return l < 38 ? MXInfo::isLevelUnlocked(0, l + 2) : MXInfo::isLevelUnlocked(1, 0);
    }
    if (s < 0 || s >= kCNSceneAmount) {
        return true;
    }
    // The last two levels of a scene have no level two steps on. In a scene of 20 levels, 17 leads
    // to 19, while 18 and 19 lead to the next scene.
    if (l < kCNLevelAmount[s] - 2) {
        return MXInfo::isLevelUnlocked(s, l + 2);
    }
    return s <= 2 ? MXInfo::isLevelUnlocked(s + 1, 0) : true;
}

bool MXPopCompleteGame::initComplete(engine::Vec2 point, MXLevelUILayer* race) {
    // Past this check the race controller is known to exist, so the rest of the method uses it
    // without testing.
    if (!initWithRaceController(point, race) || !SH_ASSERT(race != nullptr)) {
        return false;
    }
    showPanelImage("iui/cjm_db.png");
    const bool completed = race->isCompleted();
    // Shifts the lower part of the panel: it is subtracted from the heights, so a win moves the
    // rows down by 10 points and a loss moves them up by 15. The time row at 60 − k stands at 50
    // after a win and at 75 after a loss.
    const float k = completed ? 10.0f : -15.0f;
    const int s = race->getSceneIndex();
    const int l = race->getLevelIndex();

    addToPanel(localisedFile(completed ? "iui/youwin.png" : "iui/youlose.png"), {0, 127});

    engine::Sprite* plaque =
        addToPanel(localisedFile("iui/level.png"), {-100, completed ? 80.0f : 65.0f});
    if (plaque != nullptr) {
        const engine::Vec2 at = plaque->getAnchorPointInPoints();
        if (VXImageLabelSpriteFormated* title =
                MXUtility::font_n_lv(kGlyphsFromFrames, kAlignCentre, 0, 0)) {
            title->setText(MXUtility::getStageLevelTitle(s, l));
            title->setPosition(at + engine::Vec2{56, -title->getMaxHeight() / 2});
            plaque->addChild(title);
        }
        for (int i = 0; i < 3; ++i) {
            const engine::Vec2 slot = at + kStarFirstSlot + engine::Vec2{kStarSlotStep * i, 0};
            if (engine::Sprite* empty = engine::Sprite::create("iui/star_slot.png")) {
                empty->setPosition(slot);
                plaque->addChild(empty);
            }
            // The empty slot is drawn for all three places; only the places the run has earned get
            // a star on top.
            if (i >= race->getStars()) {
                continue;
            }
            engine::Sprite* star = engine::Sprite::create("iui/star.png");
            if (star == nullptr) {
                continue;
            }
            star->setPosition(slot);
            star->setScale(kStarStartScale);
            star->setOpacity(kStarStartOpacity);
            // Hidden until its turn: star i appears after (i + 1) × 0.2 s, that is at 0.2, 0.4 and
            // 0.6 s, and lands 0.2 s later. Without this the enlarged, faint star would stand
            // there during the delay.
            star->setVisible(false);
            plaque->addChild(star);
            star->runAction(engine::Sequence::create(
                {engine::DelayTime::create(static_cast<float>(i) * kStarStep + kStarStep),
                 engine::Show::create(),
                 engine::Spawn::create({engine::ScaleTo::create(kStarLanding, 1.0f),
                                        engine::FadeTo::create(kStarLanding, 255)}),
                 engine::CallFunc::create([this] { shakeBar(); })}));
        }
    }

    engine::Sprite* timeRow = addToPanel(localisedFile("iui/ys.png"), {-64, 60 - k});
    engine::Sprite* bestRow = addToPanel(localisedFile("iui/hs.png"), {-64, 36 - k});
    MXCreateTimeLabel(timeRow, race->getTime(), {54, 0}, 0);
    MXCreateTimeLabel(bestRow, race->getBestTime(), {54, 0}, 0);
    // A level whose last try failed carries the time −1, which must not be shown. The rows are
    // built all the same and then hidden.
    if (!completed) {
        if (timeRow != nullptr) {
            timeRow->setVisible(false);
        }
        if (bestRow != nullptr) {
            bestRow->setVisible(false);
        }
    }

    if (race->isNewRecord()) {
        if (engine::Sprite* record = addToPanel(localisedFile("iui/bs.png"), {104, 48 - k})) {
            record->setScale(kStarStartScale);
            record->setOpacity(kStarStartOpacity);
            record->setVisible(false);
            record->runAction(engine::Sequence::create(
                {engine::DelayTime::create(static_cast<float>(race->getStars() + 1) * kStarStep),
                 engine::Show::create(),
                 engine::Spawn::create({engine::ScaleTo::create(kStarLanding, 1.0f),
                                        engine::FadeTo::create(kStarLanding, 255)}),
                 engine::CallFunc::create([this] { shakeBar(); })}));
        }
    }
    addToPanel(localisedFile("iui/ghjs.png"), {-84, 12 - k});
    addToPanel(localisedFile("iui/ghmt.png"), {64, 12 - k});

    // The buttons stand k lower or higher with the rest of the panel.
    getMenu()->setPosition({0, -k});
    BKDataShare* share = BKDataShare::shareData();
    if (engine::MenuItem* role = addButton("iui/tx_1.png", "iui/tx_2.png", {-84, -28},
                                           [this] { menuChangeRoleCallback(nullptr); })) {
        // An unknown rider gives a null record, and the button then carries an empty sprite. The
        // sprite is kept in a member because refresh swaps its texture later.
        const BKDataCharacter* rider =
            share->getCharacter(static_cast<unsigned>(race->getRoleId()));
        m_rolePicture = spriteOrEmpty(rider != nullptr ? rider->avatarImage : "");
        m_rolePicture->setPosition(role->getAnchorPointInPoints() + kRolePictureOffset);
        fitInto(m_rolePicture, kRolePictureBox);
        role->addChild(m_rolePicture);
    }
    if (engine::MenuItem* moto = addButton("iui/mt_1.png", "iui/mt_2.png", {64, -28},
                                           [this] { menuChangeMoteCallback(nullptr); })) {
        const BKDataMoto* bike = share->getMoto(static_cast<unsigned>(race->getMotoId()));
        m_motoPicture = spriteOrEmpty(bike != nullptr ? bike->shopImage : "");
        m_motoPicture->setPosition(moto->getAnchorPointInPoints() + kMotoPictureOffset);
        fitInto(m_motoPicture, kMotoPictureBox);
        moto->addChild(m_motoPicture);
    }
    addButton("iui/dat_1.png", "iui/dat_2.png", {-111, -92},
              [this] { menuBackHomeCallback(nullptr); });
    addButton("iui/ls_1.png", "iui/ls_2.png", {-37, -92},
              [this] { menuLevelSelectCallback(nullptr); });
    addButton("iui/replay_1.png", "iui/replay_2.png", {37, -92},
              [this] { menuResetCallback(nullptr); });

    // Decided once here and read again by menuNextCallback and nextLevelCallback, so picture, cost
    // and effect of the button stay in step while the pop-up is open.
    m_skipMode = !isNextLevelOpen(s, l);
    engine::MenuItem* next = m_skipMode
                                 ? addButton("skip/skip_1.png", "skip/skip_2.png", {111, -92},
                                             [this] { menuNextCallback(nullptr); })
                                 : addButton("iui/next_1.png", "iui/next_2.png", {111, -92},
                                             [this] { menuNextCallback(nullptr); });
    if (m_skipMode && next != nullptr) {
        const engine::Vec2 at = next->getAnchorPointInPoints();
        if (engine::Sprite* word = engine::Sprite::create(localisedFile("skip/skip_word.png"))) {
            word->setPosition(at + kSkipWordOffset);
            next->addChild(word);
        }
        m_skipCountLabel = engine::Label::create(std::to_string(share->getSkips()),
                                                 "Helvetica-Bold", kSkipCountFontSize);
        if (m_skipCountLabel != nullptr) {
            m_skipCountLabel->setPosition(at + kSkipCountOffset);
            next->addChild(m_skipCountLabel);
        }
        // Growing by 1.1 and then running the reverse brings the button back to its starting scale
        // after 1.2 s, so the endless repetition doesn't let it grow.
        engine::ScaleBy* pulse = engine::ScaleBy::create(kSkipPulseTime, kSkipPulse);
        next->runAction(
            engine::RepeatForever::create(engine::Sequence::create({pulse, pulse->reverse()})));
    }
    return true;
}

// Called by each star and by the record mark on landing. Landings are 0.2 s apart and a shake
// lasts 0.1 s, so one shake is over before the next begins.
void MXPopCompleteGame::shakeBar() {
    getPanel()->runAction(CNShake::create(kShakeTime, kShakeAmplitude, kShakeInterval));
    engine::Sound::current().playEffect(kStarSound);
}

// Takes over the bike and rider now selected in the game data. The race controller gets the new
// ids first, so the next attempt can use them, then both button pictures follow. Each picture is
// skipped if its record, sprite or texture is missing.
void MXPopCompleteGame::refresh(engine::Ref*) {
    MXLevelUILayer* race = getRaceController();
    const BKDataGame* game = BKDataGame::shareGame();
    BKDataShare* share = BKDataShare::shareData();
    if (race != nullptr) {
        race->setRoleId(static_cast<int>(game->characterID));
        race->setMotoId(static_cast<int>(game->motoID));
    }
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    if (const BKDataCharacter* rider = share->getCharacter(game->characterID);
        rider != nullptr && m_rolePicture != nullptr) {
        if (engine::Texture2D* texture = textures->addImage(rider->avatarImage)) {
            m_rolePicture->setTexture(texture);
            // Changing the texture doesn't change the part of it being shown, so the rectangle is
            // set to the whole new picture; otherwise the old picture's size would crop it.
            m_rolePicture->setTextureRect({{0, 0}, texture->getContentSize()});
        }
    }
    if (const BKDataMoto* bike = share->getMoto(game->motoID);
        bike != nullptr && m_motoPicture != nullptr) {
        if (engine::Texture2D* texture = textures->addImage(bike->shopImage)) {
            m_motoPicture->setTexture(texture);
            m_motoPicture->setTextureRect({{0, 0}, texture->getContentSize()});
        }
    }
    engine::Sound::current().playEffect(kButtonSound);
}

// Opens the garage without delegates, since no race is to be started from it. The choice reaches
// this pop-up through refresh. The bike button differs only in the fourth argument, 0 instead of
// 1.
void MXPopCompleteGame::menuChangeRoleCallback(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(0, 0, 0, 1, nullptr, nullptr), 0);
}

void MXPopCompleteGame::menuChangeMoteCallback(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(0, 0, 0, 0, nullptr, nullptr), 0);
}

// Leaving for the lobby or the level list after a failed level costs one life. A completed level
// costs nothing.
void MXPopCompleteGame::takeLifeIfFailed() {
    MXLevelUILayer* race = getRaceController();
    if (race != nullptr && !race->isCompleted()) {
        SH_ASSERT(BKDataGame::shareGame()->lives > 0);
        BKDataShare::shareData()->lifeReduce(1);
    }
}

void MXPopCompleteGame::menuBackHomeCallback(engine::Ref*) {
    takeLifeIfFailed();
    MXUtility::setResourceDirectory(true);
    // Opening a pop-up takes the race controller off the stage, so it has to go back before this
    // one closes; the other leaving paths keep the same order.
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { backHomeCallback(); });
}

void MXPopCompleteGame::menuLevelSelectCallback(engine::Ref*) {
    takeLifeIfFailed();
    MXUtility::setResourceDirectory(true);
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { popSceneCallback(); });
}

// Charges one life and then runs the given step, but only if at least one life remains afterwards:
// with 2 lives the step runs and 1 is left, with 1 life the lives dialog opens and nothing is
// spent.
void MXPopCompleteGame::spendLifeThen(void (MXPopCompleteGame::*then)()) {
    if (BKDataGame::shareGame()->lives < 2) {
        // The pop-up stays under the lives dialog.
        engine::Sound::current().playEffect(kButtonSound);
        SHUI::SHDialogQueue::shareQueue()->insertDialog(MXNoMoreLifeDlg::create(), 0);
        return;
    }
    BKDataShare::shareData()->lifeReduce(1);
    (this->*then)();
}

void MXPopCompleteGame::menuResetCallback(engine::Ref*) {
    MXLevelUILayer* race = getRaceController();
    if (race != nullptr && race->isCompleted()) {
        funcReset();
    } else {
        spendLifeThen(&MXPopCompleteGame::funcReset);
    }
}

void MXPopCompleteGame::menuNextCallback(engine::Ref*) {
    MXLevelUILayer* race = getRaceController();
    // In skip mode the price is a skip and not a life, even after a failed level. Only the stock
    // is tested here; the skip is deducted in nextLevelCallback. With none left the button just
    // clicks.
    if (m_skipMode) {
        if (BKDataShare::shareData()->getSkips() > 0) {
            funcNext();
        } else {
            engine::Sound::current().playEffect(kButtonSound);
        }
        return;
    }
    if (race != nullptr && race->isCompleted()) {
        funcNext();
    } else {
        spendLifeThen(&MXPopCompleteGame::funcNext);
    }
}

void MXPopCompleteGame::funcReset() {
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { resetGameCallback(); });
}

void MXPopCompleteGame::funcNext() {
    putRaceControllerOnStage();
    close(kCloseLeaving, [this] { nextLevelCallback(); });
}

// Goes through the garage or leaderboard instead of rebuilding the ride here; the ride is rebuilt
// when that dialog calls startGame.
void MXPopCompleteGame::resetGameCallback() {
    openPreRaceDialog(getRaceController());
}

void MXPopCompleteGame::backHomeCallback() {
    MXUtility::setResourceDirectory(true);
    engine::NotificationCenter::getInstance()->postNotification(kGameToLobbyNotification);
    engine::Director::getInstance()->popScene();
}

// Leaves the race without the lobby notification that backHomeCallback posts first; this is the
// only difference in what the two steps announce.
void MXPopCompleteGame::popSceneCallback() {
    engine::Director::getInstance()->popScene();
}

void MXPopCompleteGame::nextLevelCallback() {
    MXLevelUILayer* race = getRaceController();
    if (race == nullptr) {
        return;
    }
    // Both indices are copied before anything changes, because the level index of the race is
    // overwritten below and the scene index is still needed after the scene is popped.
    const int s = race->getSceneIndex();
    const int l = race->getLevelIndex();
    // True when no further level of this scene follows: from 38 on in scene 0, elsewhere for the
    // last two levels. The scene number is tested before it is used as an index into the level
    // table.
    const bool lastOfScene = s == 0 ? l >= 38 : (s >= kCNSceneAmount || l >= kCNLevelAmount[s] - 2);

    // Pays the skip and unlocks the very level that isNextLevelOpen found locked: level 9 of scene
    // 0 opens 10, level 10 opens 12. The end of scene 0 opens scene 1 as a whole, later scenes
    // open the first level of the next, and the last scene has nothing left to open.
    if (m_skipMode) {
        BKDataShare::shareData()->decreaseSkips(1);
        if (s == 0) {
            if (l < 10) {
                MXInfo::unlockLevel(0, l + 1);
            } else if (l < 38) {
                MXInfo::unlockLevel(0, l + 2);
            } else {
                MXInfo::unlockScene(1);
            }
        } else if (!lastOfScene) {
            MXInfo::unlockLevel(s, l + 2);
        } else if (s < kCNSceneAmount - 1) {
            MXInfo::unlockLevel(s + 1, 0);
        }
    }

    // Within a scene the same race controller is reused: it only gets the new level index, and the
    // ride for it is built when the dialog starts the race. Past the end of a scene the race is
    // left instead.
    if (!lastOfScene) {
        // From a special level two steps on is the next special level.
        race->setLevelIndex(s == 0 && l < 10 ? l + 1 : l + 2);
        openPreRaceDialog(race);
        return;
    }
    engine::NotificationCenter::getInstance()->postNotification(kToNextStageNotification);
    MXUtility::setResourceDirectory(true);
    engine::Director::getInstance()->popScene();
    if (s == 2) {
        MXInfo::setSceneIndex(3);
    }
}
