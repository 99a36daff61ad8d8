/*
 * Turns scene and level indices into titles, builds glyph labels from picture fonts, and puts
 * dialogs and the busy indicator on screen. Both title methods take the level's track and number
 * from levelOnTrack and then format them, and the font methods hand makeGlyphLabel a sheet, a
 * frame pattern and extra characters. Dialogs go to the head of the shared queue, while the
 * indicator is a child of the running scene, found again by its tag. No state is kept here: what
 * lasts lives in the sprite-frame cache, the queue, the scene and the file utilities.
 */
#include "MXUtility.h"

#include "BKDialog.h"
#include "BKLockWithCompleteDlg.h"
#include "DDFBFriend.h"
#include "SHActivityView.h"
#include "SHDialogQueue.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"

#include <algorithm>
#include <cstdio>

namespace {

/// Normal and special tracks of a scene, and each level's number on its track.
struct LevelOnTrack {
    bool special = false;
    int number = 0; // 1-based
};

// Both indices are 0-based. Each track counts from 1 on its own, so a normal and a special level
// of one scene can have the same number.
LevelOnTrack levelOnTrack(int sceneIndex, int levelIndex) {
    // Scene 0 starts with ten normal levels in a row; after them, and in every other scene,
    // even indices are normal and odd ones special.
    if (sceneIndex == 0) {
        if (levelIndex <= 9) {
            return {false, levelIndex + 1};
        }
        if (levelIndex % 2 == 0) {
            // Index 10 carries on from the opening run as 11, and index 12 gives (12 - 10) / 2 +
            // 11 = 12.
            return {false, (levelIndex - 10) / 2 + 11};
        }
        // Index 11 is the first special level, (11 - 9) / 2 = 1, and index 13 gives 2.
        return {true, (levelIndex - 9) / 2};
    }
    // Without an opening run the tracks alternate from the start: indices 0, 1, 2 and 3 become
    // normal 1, special 1, normal 2 and special 2.
    if (levelIndex % 2 == 0) {
        return {false, levelIndex / 2 + 1};
    }
    return {true, (levelIndex + 1) / 2};
}

/// A glyph font: its sheet, the frame pattern of the digits and the extra characters.
struct GlyphFont {
    const char* sheet;   // property list
    const char* picture; // its texture
    // Goes to snprintf with a single unsigned argument, so it must hold exactly one %u.
    const char* digitFormat;
    // The list does not own its pairs. In the temporaries the font methods build, they last until
    // the end of the call, so makeGlyphLabel reads them at once and must not keep the struct.
    std::initializer_list<std::pair<const char*, const char*>> extras;
};

VXImageLabelSpriteFormated* makeGlyphLabel(const GlyphFont& font, int fileType, int alignment,
                                           unsigned maxLength, unsigned remainder) {
    // A missing sheet leaves the label without glyphs (characters without pictures are skipped).
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(font.sheet, font.picture);
    VXImageLabelSpriteFormated* label =
        VXImageLabelSpriteFormated::create(fileType, alignment, maxLength, remainder);
    if (label == nullptr) {
        return nullptr;
    }
    // With "sn2_%u.png", digit 7 maps the text "7" to the frame "sn2_7.png". A finished name may
    // have at most 31 characters; snprintf would cut a longer one and it would no longer match its
    // picture.
    for (unsigned digit = 0; digit <= 9; ++digit) {
        char frame[32];
        std::snprintf(frame, sizeof frame, font.digitFormat, digit);
        label->mapTextWithImageName(std::to_string(digit), frame);
    }
    for (const auto& [character, frame] : font.extras) {
        label->mapTextWithImageName(character, frame);
    }
    return label;
}

// Twelve pictures at this delay make one turn of 0.96 s.
constexpr float kActivityFrameDelay = 0.08f; // s
constexpr int kActivityFrames = 12;

} // namespace

void MXUtility::setResourceDirectory(bool /*forRace*/) {
    engine::FileUtils::getInstance()->setResourceDirectory(kResourceDirectory);
}

void MXUtility::scaleNode(engine::Node* node, const engine::Size& size) {
    if (node == nullptr) {
        return;
    }
    const engine::Size content = node->getContentSize();
    if (content.width <= 0 || content.height <= 0) {
        return;
    }
    // The smaller ratio wins, so the proportions stay and neither side sticks out: content of 200
    // x 100 in a size of 100 x 100 has ratios 0.5 and 1 and is scaled by 0.5.
    node->setScale(std::min(size.width / content.width, size.height / content.height));
}

std::string MXUtility::getStageLevelTitle(int sceneIndex, int levelIndex) {
    const LevelOnTrack level = levelOnTrack(sceneIndex, levelIndex);
    // Two ints of up to 11 characters each, "-S" and the terminator need 25 bytes at most.
    char title[32];
    // Scene 0, index 11 gives "1-S1". The capital S matters: font_n_lv and font_level_num map that
    // letter, while font_gk_number maps the small one.
    std::snprintf(title, sizeof title, level.special ? "%d-S%d" : "%d-%d", sceneIndex + 1,
                  level.number);
    return title;
}

std::string MXUtility::getLevelTitle(int sceneIndex, int levelIndex) {
    const LevelOnTrack level = levelOnTrack(sceneIndex, levelIndex);
    char title[32];
    // The scene only selects the numbering and is not shown. Normal numbers are padded to two
    // digits, so scene 0, index 4 gives "05"; special ones are not, so scene 1, index 3 gives
    // "s-2".
    std::snprintf(title, sizeof title, level.special ? "s-%d" : "%.2d", level.number);
    return title;
}

VXImageLabelSpriteFormated* MXUtility::font_life_num(int fileType, int alignment,
                                                     unsigned maxLength, unsigned remainder) {
    return makeGlyphLabel(
        {"font/font_lifeNum.plist", "font/font_lifeNum.png", "%u.png", {{"x", "x.png"}}}, fileType,
        alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_n_stage_3(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder) {
    return makeGlyphLabel({"font/font_stage3.plist", "font/font_stage3.png", "sn2_%u.png", {}},
                          fileType, alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_n_stage_1(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder) {
    return makeGlyphLabel({"font/font_stage1.plist", "font/font_stage1.png", "sn1_%u.png", {}},
                          fileType, alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_n_lv(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder) {
    return makeGlyphLabel({"font/font_nlv.plist",
                           "font/font_nlv.png",
                           "ns%u.png",
                           {{"-", "nsg.png"}, {"S", "nss.png"}}},
                          fileType, alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_n_gk(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder) {
    return makeGlyphLabel(
        {"font/font_ngk.plist", "font/font_ngk.png", "n_%u.png", {{"/", "n_xg.png"}}}, fileType,
        alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_n_fs(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder) {
    return makeGlyphLabel(
        {"font/font_fs.plist", "font/font_fs.png", "s_%u.png", {{"s", "s_mh.png"}}}, fileType,
        alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_level_num(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder) {
    return makeGlyphLabel(
        {"font/font_lv.plist", "font/font_lv.png", "s%u.png", {{"-", "sg.png"}, {"S", "ss.png"}}},
        fileType, alignment, maxLength, remainder);
}

VXImageLabelSpriteFormated* MXUtility::font_gk_number(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder) {
    return makeGlyphLabel({"font/font_gk.plist",
                           "font/font_gk.png",
                           "gk_%u.png",
                           {{"s", "gk_s.png"}, {"-", "gk_dot.png"}}},
                          fileType, alignment, maxLength, remainder);
}

BKDialog* MXUtility::alert(const std::string& title, const std::string& message, unsigned buttons,
                           BKDialogDelegate* delegate, int tag, bool quitStyle) {
    BKDialog* dialog = BKDialog::create(title, message, buttons, delegate, quitStyle);
    if (dialog == nullptr) {
        return nullptr;
    }
    // Set before the queue takes the dialog, so the tag is already in place when the dialog is
    // shown.
    dialog->setTag(tag);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
    return dialog;
}

void MXUtility::showActivity(bool dimmed, const std::string& text) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // An indicator already showing is not looked for, so a second call adds another under the same
    // tag. Each call needs its own hideActivity.
    if (SHUI::SHActivityView* view = SHUI::SHActivityView::create(dimmed, text)) {
        scene->addChild(view, kActivityZOrder, kActivityTag);
    }
}

// Looks in the scene running now, so an indicator added to an earlier scene is not reached from
// here.
void MXUtility::hideActivity() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    scene->removeChildByTag(kActivityTag, true);
}

engine::ActionInterval* MXUtility::activityAction() {
    engine::Animation* animation = engine::Animation::createWithImageFormat(
        SHUI::SHActivityView::kSpinnerFormat, kActivityFrames, 1, kActivityFrameDelay);
    if (animation == nullptr) {
        return nullptr;
    }
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

void MXUtility::showLockWithComplete() {
    SHUI::SHDialogQueue::shareQueue()->insertDialog(BKLockWithCompleteDlg::create(), 0);
}

std::string MXUtility::friendIdList(const std::vector<DDFBFriend>& friends) {
    std::string ids = "[";
    for (std::size_t i = 0; i < friends.size(); ++i) {
        // The comma goes before each id but the first, so none trails. Ids are put in as they
        // stand, without quotes and in the order given: "5" and "7" give "[5,7]".
        ids += (i == 0 ? "" : ",") + friends[i].uid;
    }
    return ids + "]";
}
