#pragma once

#include "SHScrollPage.h"

/// The lobby's stage selector: two pages of three scene buttons. An open scene shows its
/// picture, its number and its completed levels and opens its level list; a closed one shows
/// the lock and tells the player to finish the scene before it. The last two slots are empty.
class MXStageLayer : public SHUI::SHScrollPage {
public:
    /// nullptr on failure.
    static MXStageLayer* create();
    bool init() override;

    /// Rebuilds the pages and turns to the page of the current scene.
    void onEnter() override;
    /// Builds the two pages.
    void addScrollPage();

    /// An open scene: its level list (ignored during a drag).
    void clickStage(engine::Ref* sender);
    /// A closed scene: the finish-the-previous-scene dialog (ignored during a drag).
    void clickLock(engine::Ref* sender);

    /// Size of the selector, points; and the distance between scene buttons.
    static constexpr engine::Size kViewSize{480, 243};
    static constexpr float kColumnSpacing = 150;
    /// Scene slots on the two pages (the last two never hold a scene).
    static constexpr int kSlotsPerPage = 3;
    static constexpr int kPages = 2;

protected:
    MXStageLayer() = default;
    ~MXStageLayer() override;
};
