#pragma once

#include "engine/Geometry.h"

#include <string>
#include <vector>

class BKDialog;
class BKDialogDelegate;
struct DDFBFriend;
class VXImageLabelSpriteFormated;

namespace engine {
class ActionInterval;
class Node;
} // namespace engine

/// The game's small helpers shared by many screens.
class MXUtility {
public:
    /// Points the file utilities at the game's resource sub-directory ("iphone"). Both values
    /// of the flag select it; the race screens call it before they load and when they leave.
    static void setResourceDirectory(bool forRace);

    /// Scales `node` so that its content fits inside `size`: min(width ratio, height ratio).
    /// A node without content (zero width or height) keeps its scale.
    static void scaleNode(engine::Node* node, const engine::Size& size);

    /// Full title of a level: "1-11" for a normal level, "1-S1" for a special one.
    static std::string getStageLevelTitle(int sceneIndex, int levelIndex);
    /// Short title on a level button: "11" for a normal level, "s-1" for a special one.
    static std::string getLevelTitle(int sceneIndex, int levelIndex);

    /// The friends' social ids as the account-binding request's "fbuids" carries them:
    /// "[id1,id2]", "[]" for none.
    static std::string friendIdList(const std::vector<DDFBFriend>& friends);

    // --- Glyph fonts
    // ------------------------------------------------------------------------------ Each loads its
    // sheet into the sprite-frame cache and returns a glyph label of it with the digits and its
    // extra characters mapped, or nullptr. The game passes file type 1 and max length and remainder
    // 0; alignment 0 (left) or 1 (centre).

    /// Lives on the race screen: digits and "x".
    static VXImageLabelSpriteFormated* font_life_num(int fileType, int alignment,
                                                     unsigned maxLength, unsigned remainder);
    /// Stage number of an unlocked stage.
    static VXImageLabelSpriteFormated* font_n_stage_3(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder);
    /// Stage number of a locked stage.
    static VXImageLabelSpriteFormated* font_n_stage_1(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder);
    /// Level title on the result pop-up: digits, "-" and "S".
    static VXImageLabelSpriteFormated* font_n_lv(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder);
    /// Completed levels of a stage ("%d/%d"): digits and "/".
    static VXImageLabelSpriteFormated* font_n_gk(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder);
    /// Run times: digits and "s".
    static VXImageLabelSpriteFormated* font_n_fs(int fileType, int alignment, unsigned maxLength,
                                                 unsigned remainder);
    /// Level title on the race screen: digits, "-" and "S".
    static VXImageLabelSpriteFormated* font_level_num(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder);
    /// Level numbers on the level pages: digits, "s" and "-".
    static VXImageLabelSpriteFormated* font_gk_number(int fileType, int alignment,
                                                      unsigned maxLength, unsigned remainder);

    // --- Dialogs and the busy indicator
    // ------------------------------------------------------------

    /// Shows a message dialog at once, above anything showing (head of the dialog queue).
    /// `buttons` is a BKDialogButtonMask; texts are already localised. Returns the dialog (owned
    /// by the queue), or nullptr when it could not be made.
    static BKDialog* alert(const std::string& title, const std::string& message, unsigned buttons,
                           BKDialogDelegate* delegate, int tag, bool quitStyle);
    /// Adds a busy indicator to the running scene (z-order 1001, tag 216).
    static void showActivity(bool dimmed, const std::string& text);
    /// Removes one busy indicator from the running scene; nothing when there is none.
    static void hideActivity();
    /// The spinner animation, "gt_zr12.png" down to "gt_zr1.png", 0.08 s a picture, forever;
    /// nullptr when no picture loads.
    static engine::ActionInterval* activityAction();
    /// Shows the locked-stage notice at once.
    static void showLockWithComplete();

    /// Tag and z-order of the busy indicator in the running scene.
    static constexpr int kActivityTag = 216;
    static constexpr int kActivityZOrder = 1001;

    /// Resource sub-directory of the game's pictures and levels.
    static constexpr const char* kResourceDirectory = "iphone";
};
