/*
 * Builds the busy screen on the pop layer base: a looping spinner in the centre, a text below it
 * and a separate label for the dots. create allocates the view and hands it out only if
 * initWithDimmed succeeds. From then on the spinner's action and the scheduled updateDots keep it
 * moving without help from the caller.
 */
#include "SHActivityView.h"

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace SHUI {

namespace {
constexpr const char* kFontName = "Helvetica-Bold";
constexpr const char* kSpinnerFirstPicture = "gt_zr12.png";
const char* const kDots[] = {"", " .", " . .", " . . ."};
} // namespace

SHActivityView* SHActivityView::create(bool dimmed, const std::string& text) {
    auto* view = new SHActivityView;
    if (!view->initWithDimmed(dimmed, text)) {
        view->release();
        return nullptr;
    }
    return engine::autoreleased(view);
}

SHActivityView::~SHActivityView() = default;

bool SHActivityView::initWithDimmed(bool dimmed, const std::string& text) {
    if (!initWithColor(engine::Color4B{0, 0, 0, dimmed ? kDimOpacity : std::uint8_t(0)})) {
        return false;
    }
    if (!dimmed) {
        setHandlerPriority(0);
    }
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    m_spinner = engine::Sprite::create(kSpinnerFirstPicture);
    // A missing spinner picture is tolerated and the view goes on without it, so getSpinner may
    // return null; a missing label makes init fail.
    if (m_spinner != nullptr) {
        m_spinner->setPosition(centre);
        addChild(m_spinner, 1);
        if (engine::Animation* animation = engine::Animation::createWithImageFormat(
                kSpinnerFormat, kSpinnerFrames, 1, kSpinnerFrameDelay)) {
            m_spinner->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        }
    }
    m_textLabel = engine::Label::create(text, kFontName, kFontSize);
    m_dotsLabel = engine::Label::create("", kFontName, kFontSize);
    if (m_textLabel == nullptr || m_dotsLabel == nullptr) {
        return false;
    }
    const engine::Vec2 textCentre(centre.x, centre.y - kTextDropPoints);
    m_textLabel->setPosition(textCentre);
    addChild(m_textLabel, 1);
    m_dotsLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The dots have their own label, anchored at its left edge where the text ends, so the text
    // stays put as they grow. With the centre at x = 240 and a text 100 points wide, they start at
    // 290.
    m_dotsLabel->setPosition(
        engine::Vec2(textCentre.x + m_textLabel->getContentSize().width / 2, textCentre.y));
    addChild(m_dotsLabel, 1);
    // Without a text no timer runs and the dots label stays empty.
    if (!text.empty()) {
        schedule(engine::schedule_selector(&SHActivityView::updateDots), kDotsInterval);
    }
    return true;
}

void SHActivityView::updateDots(float) {
    // Shown first, then counted on: the first call shows no dots, the next three show one to
    // three, and the fifth starts again with none.
    m_dotsLabel->setString(kDots[m_dotsCount]);
    m_dotsCount = (m_dotsCount + 1) % 4;
}

} // namespace SHUI
