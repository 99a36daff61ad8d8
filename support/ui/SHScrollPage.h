#pragma once

#include "engine/ScrollView.h"

#include <vector>

namespace SHUI {

class SHIndicatorDelegate;

/// Horizontal pages of the view's size that the finger drags or the arrow buttons step through.
/// A drag moves the content with the finger once it has moved 0.04375 inch, but not more than an
/// eighth of a page past either end; on release it snaps to the nearer page (a fifth of the
/// width decides) in 0.2 s. The arrows turn the page in 0.3 s unless the current touch is a drag
/// (or began outside the view). The indicator delegate hears every page change.
///
/// Touches: a targeted handler at the menu priority (-128) that does not swallow, so menus on
/// the pages still get their touches; entering the stage, and `registerAgain` after building
/// pages and menus on the stage, put it before them. Only the visible part of the content takes
/// touches.
class SHScrollPage : public engine::ScrollView {
public:
    /// Pages of `viewSize` over `container` (nullptr: a new empty layer); nullptr on failure.
    static SHScrollPage* create(engine::Size viewSize, engine::Node* container = nullptr);
    static SHScrollPage* create();
    bool initWithViewSize(engine::Size viewSize, engine::Node* container = nullptr) override;

    /// Gives the layer the view size, places it after the last page and adds it.
    void addPage(engine::Node* layer);
    /// Removes every page (with clean-up).
    void removeAllPages();
    /// Moves to a page, clamped to the pages there are (−1 with none), at once when the duration
    /// is 0, and tells the indicator delegate.
    void gotoPage(int page, float duration);
    /// Arrow handlers: ignored during a drag; "button.mp3" and one page over in 0.3 s.
    void clickLeft(engine::Ref* sender);
    void clickRight(engine::Ref* sender);
    /// The same without the drag check.
    void clickLeftWithoutScroll(engine::Ref* sender);
    void clickRightWithoutScroll(engine::Ref* sender);
    /// Registers with the touch dispatcher afresh (targeted, -128, not swallowing), so it is
    /// asked before the menus of its priority registered until now. Off the stage it does
    /// nothing: entering the stage does the same.
    void registerAgain();

    int getCurrentPage() const { return m_currentPage; }
    virtual int getPagesNumber() const { return m_pagesNumber; }
    virtual const std::vector<engine::Node*>& getPagesArray() const { return m_pages; }
    /// True while the current touch is a drag, or when it began outside the view.
    virtual bool getIsMoved() const { return m_isMoved; }
    /// Not owned; may be null.
    virtual SHIndicatorDelegate* getIndicatorDelegate() const { return m_indicatorDelegate; }
    virtual void setIndicatorDelegate(SHIndicatorDelegate* delegate) {
        m_indicatorDelegate = delegate;
    }

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    /// Tuning of the gestures.
    static constexpr float kDragThresholdInches = 0.04375f;
    static constexpr float kOverdragShare = 0.125f; // of the view width, past either end
    static constexpr float kSnapShare = 0.2f;       // of the view width, to change page
    static constexpr float kSnapDuration = 0.2f;    // s
    static constexpr float kArrowDuration = 0.3f;   // s
    static constexpr int kHandlerPriority = -128;

protected:
    SHScrollPage() = default;
    ~SHScrollPage() override;

    /// Snaps to the nearer page after a drag.
    void adjustPosition();

    SHIndicatorDelegate* m_indicatorDelegate = nullptr;
    bool m_isMoved = false;
    int m_pagesNumber = 0;
    std::vector<engine::Node*> m_pages;   // retained
    engine::Vec2 m_touchBeginPoint;       // world points
    engine::Vec2 m_lastTouchPoint;        // world points
    engine::Touch* m_pageTouch = nullptr; // the finger followed (the dispatcher keeps it alive)
    int m_currentPage = 0;
};

} // namespace SHUI
