/*
 * Scrolls a row of equally wide pages sideways and settles on one of them. Pages lie side by side
 * in the scroll view's container, so a page index corresponds to a container offset. Arrow clicks
 * and the end of a drag both go through gotoPage, which clamps the index, moves the container and
 * informs the indicator. A drag runs from onTouchBegan, which claims one finger, through
 * onTouchMoved to adjustPosition, which picks the page to settle on.
 */
#include "SHScrollPage.h"

#include "SHIndicatorDelegate.h"

#include "engine/Director.h"
#include "engine/Sound.h"
#include "engine/TouchDispatcher.h"

namespace SHUI {

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr float kFallbackDpi = 160;
} // namespace

SHScrollPage* SHScrollPage::create(engine::Size viewSize, engine::Node* container) {
    auto* page = new SHScrollPage;
    if (!page->initWithViewSize(viewSize, container)) {
        page->release();
        return nullptr;
    }
    return engine::autoreleased(page);
}

SHScrollPage* SHScrollPage::create() {
    auto* page = new SHScrollPage;
    if (!page->init()) {
        page->release();
        return nullptr;
    }
    return engine::autoreleased(page);
}

SHScrollPage::~SHScrollPage() {
    // Gives back the references taken in addPage, which are separate from those the container
    // holds on its children.
    for (engine::Node* page : m_pages) {
        page->release();
    }
}

bool SHScrollPage::initWithViewSize(engine::Size viewSize, engine::Node* container) {
    if (!engine::ScrollView::initWithViewSize(viewSize, container)) {
        return false;
    }
    setDirection(engine::ScrollViewDirection::Horizontal);
    setTouchPriority(kHandlerPriority);
    m_currentPage = 0;
    m_pagesNumber = 0;
    m_isMoved = false;
    return true;
}

void SHScrollPage::addPage(engine::Node* layer) {
    if (layer == nullptr || m_container == nullptr) {
        return;
    }
    layer->setContentSize(m_viewSize);
    // The count before the addition is the new page's index: with a view 480 wide, the third page
    // is placed at x = 960.
    layer->setPosition(engine::Vec2(float(m_pagesNumber) * m_viewSize.width, 0));
    m_container->addChild(layer);
    layer->retain();
    m_pages.push_back(layer);
    m_pagesNumber = int(m_pages.size());
    m_container->setContentSize(
        engine::Size(float(m_pagesNumber) * m_viewSize.width, m_viewSize.height));
}

void SHScrollPage::removeAllPages() {
    if (m_container != nullptr) {
        m_container->removeAllChildrenWithCleanup(true);
    }
    for (engine::Node* page : m_pages) {
        page->release();
    }
    m_pages.clear();
    m_pagesNumber = 0;
}

void SHScrollPage::gotoPage(int page, float duration) {
    if (page < 0) {
        page = 0;
    }
    // The upper limit is applied last, so with no pages 0 becomes -1, and that is what the
    // indicator is told. With three pages a request for 5 becomes 2, which in a view 480 wide
    // means an offset of -960.
    if (page >= m_pagesNumber) {
        page = m_pagesNumber - 1;
    }
    m_currentPage = page;
    const engine::Vec2 target(-float(m_currentPage) * m_viewSize.width, 0);
    if (duration > 0) {
        setContentOffsetInDuration(target, duration);
    } else {
        setContentOffset(target, false);
    }
    // Told on every call, even when the page is unchanged, and without waiting for an animated
    // move to finish.
    if (m_indicatorDelegate != nullptr) {
        m_indicatorDelegate->gotoPage(m_currentPage);
    }
}

void SHScrollPage::clickLeft(engine::Ref* sender) {
    // The flag keeps its value after a touch ends, so a click is ignored until a later touch
    // begins inside the view and does not turn into a drag.
    if (!m_isMoved) {
        clickLeftWithoutScroll(sender);
    }
}

void SHScrollPage::clickRight(engine::Ref* sender) {
    if (!m_isMoved) {
        clickRightWithoutScroll(sender);
    }
}

void SHScrollPage::clickLeftWithoutScroll(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // At the first page gotoPage clamps the index back to 0, so the page stays and only the sound
    // is noticed.
    gotoPage(m_currentPage - 1, kArrowDuration);
}

void SHScrollPage::clickRightWithoutScroll(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    gotoPage(m_currentPage + 1, kArrowDuration);
}

void SHScrollPage::registerWithTouchDispatcher() {
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kHandlerPriority, false);
}

void SHScrollPage::registerAgain() {
    // Off the stage there is nothing to reorder: entering it registers the pages after their
    // menus (onEnter), and a registration made now would only be found again there.
    if (!isRunning()) {
        return;
    }
    engine::TouchDispatcher* dispatcher = engine::TouchDispatcher::getInstance();
    dispatcher->removeDelegate(this);
    // Removing the delegate also ends its claim on a touch. Were the pointer kept, onTouchBegan
    // would refuse new touches because it still saw a finger in use.
    m_pageTouch = nullptr;
    dispatcher->addTargetedDelegate(this, kHandlerPriority, false);
}

void SHScrollPage::onEnter() {
    engine::ScrollView::onEnter();
    // Has to follow the base call, which brings the pages and their menus onto the stage, so that
    // this view registers after them.
    registerAgain();
}

void SHScrollPage::onExit() {
    // The dispatcher forgets our claim when we leave the stage: forget the finger too.
    m_pageTouch = nullptr;
    engine::ScrollView::onExit();
}

bool SHScrollPage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 location = touch->getLocation();
    m_touchBeginPoint = location;
    m_lastTouchPoint = location;
    const bool inside =
        getViewRect().containsPoint(location) && isWorldPointInsideAncestorClipping(location);
    // A touch that begins outside (an arrow button beside the view) counts as moved, so the
    // arrows ignore it.
    m_isMoved = !inside;
    if (!inside || !isVisible() || !isRunning() || m_pageTouch != nullptr) {
        return false;
    }
    for (const engine::Node* ancestor = getParent(); ancestor != nullptr;
         ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    m_pageTouch = touch;
    return true;
}

void SHScrollPage::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touch != m_pageTouch) {
        return;
    }
    const engine::Vec2 p = touch->getLocation();
    const engine::Director* director = engine::Director::getInstance();
    // Travel is turned into pixels and then inches, so the threshold is the same physical distance
    // on every screen. A move of 8 points at scale factor 2 is 16 pixels, or 0.1 inch at 160 dpi.
    const float pixels = (p - m_lastTouchPoint).length() * director->getContentScaleFactor();
    const float dpi = director->getDpi() > 0 ? director->getDpi() : kFallbackDpi;
    if (pixels / dpi < kDragThresholdInches) {
        return; // small moves add up: the last point stays
    }
    if (!m_isMoved) {
        stopAnimatedScroll(); // the finger takes over from a page turn under way
    }
    m_isMoved = true;
    // The finger's travel in the view's own units (the screen may scale the view).
    const float dx = convertToNodeSpace(p).x - convertToNodeSpace(m_touchBeginPoint).x;
    const float overdrag = m_viewSize.width * kOverdragShare;
    // On the first and last page the content stops following once the finger has travelled too far
    // outwards. The last point is left alone, so when the finger returns within the limit, the
    // next step covers the whole difference and the content lines up with it again.
    if ((m_currentPage == 0 && dx > overdrag) ||
        (m_currentPage == m_pagesNumber - 1 && dx < -overdrag)) {
        return;
    }
    const float step = convertToNodeSpace(p).x - convertToNodeSpace(m_lastTouchPoint).x;
    const engine::Vec2 offset = getContentOffset();
    setContentOffset(engine::Vec2(offset.x + step, offset.y), false);
    m_lastTouchPoint = p;
}

void SHScrollPage::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (touch != m_pageTouch) {
        return;
    }
    m_pageTouch = nullptr;
    adjustPosition();
}

void SHScrollPage::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    if (touch != m_pageTouch) {
        return;
    }
    m_pageTouch = nullptr;
    // A cancelled touch settles like a lifted finger; otherwise the content could stay halfway
    // between two pages.
    adjustPosition();
}

void SHScrollPage::adjustPosition() {
    // Distance from the current page's resting place: zero at rest, positive when the content was
    // dragged right. With a width of 480, page 1 rests at -480; at offset -300 d is 180, and the
    // previous page is chosen if that exceeds the snap distance.
    const float d = float(m_currentPage) * m_viewSize.width + getContentOffset().x;
    const float snap = m_viewSize.width * kSnapShare;
    if (d > snap) {
        gotoPage(m_currentPage - 1, kSnapDuration);
    } else if (d < -snap) {
        gotoPage(m_currentPage + 1, kSnapDuration);
    } else {
        // Too short a drag slides back to the same page. The branches above need no range check,
        // as gotoPage clamps the index at both ends.
        gotoPage(m_currentPage, kSnapDuration);
    }
}

} // namespace SHUI
