/*
 * Puts one menu button into a table cell and passes its press on to a delegate, at once or after a
 * delay. The two button faces each carry their own label, so size and title changes go through
 * both. startActivity and stopActivity swap the button for a spinner; they serve the delayed press
 * as well as the lasting state kept in m_isAnimating, which onEnter and onExit use to bring the
 * spinner back and take it away.
 */
#include "MXLoadMoreCell.h"

#include "MXLoadMoreCellDelegate.h"
#include "MXUtility.h"

#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <algorithm>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr const char* kSpinnerFrame = "gt_zr12.png";

/// A stretched picture carrying a centred label.
engine::Node* face(const std::string& image, const std::string& title, engine::Label** label) {
    engine::Scale9Sprite* picture = engine::Scale9Sprite::create(image);
    if (picture == nullptr) {
        return nullptr;
    }
    // A picture 40 points high gets a 20 point title; a height of 0 falls back to 12.
    const float fontSize = picture->getContentSize().height / 2;
    *label = engine::Label::create(title, kFont, fontSize > 0 ? fontSize : 12);
    // A label that can't be created leaves the face usable without a title, so users of the label
    // pointers test for null.
    if (*label != nullptr) {
        picture->addChild(*label, 1);
    }
    return picture;
}
} // namespace

MXLoadMoreCell* MXLoadMoreCell::create(const std::string& title,
                                       const std::string& reuseIdentifier) {
    return create(title, "jr/j_more3.png", "jr/j_more4.png", reuseIdentifier);
}

MXLoadMoreCell* MXLoadMoreCell::create(const std::string& title, const std::string& image,
                                       const std::string& pressedImage,
                                       const std::string& reuseIdentifier) {
    auto* cell = new MXLoadMoreCell;
    if (!cell->initWithTitle(title, image, pressedImage, reuseIdentifier)) {
        cell->release();
        return nullptr;
    }
    return engine::autoreleased(cell);
}

MXLoadMoreCell::~MXLoadMoreCell() = default;

bool MXLoadMoreCell::initWithTitle(const std::string& title, const std::string& image,
                                   const std::string& pressedImage,
                                   const std::string& reuseIdentifier) {
    // The base gets no image name, as the button's faces supply the picture.
    if (!MXColorCell::initWithImage("", reuseIdentifier)) {
        return false;
    }
    m_image = image;
    m_pressedImage = pressedImage;
    engine::Node* normal = face(image, title, &m_titleLabel);
    if (normal == nullptr) {
        return false;
    }
    // Without a pressed picture both this face and m_pressedTitleLabel stay null, which
    // setContentSize and setTitle allow for.
    engine::Node* pressed =
        pressedImage.empty() ? nullptr : face(pressedImage, title, &m_pressedTitleLabel);
    m_button = engine::MenuItemSprite::create(normal, pressed, this,
                                              engine::menu_selector(&MXLoadMoreCell::loadMore));
    m_menu = engine::Menu::createWithItem(m_button);
    m_menu->setPosition(engine::Vec2());
    addChild(m_menu);
    // Comes after the button exists, so that this first call lays it out; the cell starts at the
    // normal picture's own size.
    setContentSize(normal->getContentSize());
    return true;
}

void MXLoadMoreCell::setContentSize(engine::Size size) {
    MXColorCell::setContentSize(size);
    // The base initialisation can set a size before the button is made.
    if (m_button == nullptr) {
        return;
    }
    for (engine::Node* picture : {m_button->getNormalImage(), m_button->getSelectedImage()}) {
        if (picture != nullptr) {
            picture->setContentSize(size);
        }
    }
    for (engine::Label* label : {m_titleLabel, m_pressedTitleLabel}) {
        if (label != nullptr) {
            label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        }
    }
    m_button->setContentSize(size);
    // The menu lies at the cell's origin, so these are cell coordinates: a 300 × 50 cell puts the
    // button at (150, 25).
    m_button->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    if (m_spinner != nullptr) {
        m_spinner->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    }
}

void MXLoadMoreCell::setTitle(const std::string& title) {
    for (engine::Label* label : {m_titleLabel, m_pressedTitleLabel}) {
        if (label != nullptr) {
            label->setString(title);
        }
    }
}

void MXLoadMoreCell::loadMore(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // With a delay the spinner replaces the button and delayCall does the rest; with 0 the
    // delegate is called at once and no spinner appears.
    if (m_delayTime != 0) {
        startActivity();
        scheduleOnce(engine::schedule_selector(&MXLoadMoreCell::delayCall), m_delayTime);
        return;
    }
    if (m_delegate != nullptr) {
        m_delegate->loadMore(this);
    }
}

void MXLoadMoreCell::delayCall(float) {
    // The delegate is read only now, so one set or cleared during the delay counts. The spinner
    // stays until the call returns.
    if (m_delegate != nullptr) {
        m_delegate->loadMore(this);
    }
    stopActivity();
}

void MXLoadMoreCell::startActivity() {
    if (m_button != nullptr) {
        m_button->setVisible(false);
    }
    // A spinner is already running, so a repeated start adds no second one.
    if (m_spinner != nullptr) {
        return;
    }
    m_spinner = engine::Sprite::create(kSpinnerFrame);
    if (m_spinner == nullptr) {
        return;
    }
    const engine::Size size = getContentSize();
    const engine::Size picture = m_spinner->getContentSize();
    // Guards the divisions below. An 88 × 88 picture in a 300 × 44 cell gets min(1, 3.41, 0.5) =
    // 0.5.
    if (picture.width > 0 && picture.height > 0) {
        // Down to the cell, never up.
        m_spinner->setScale(
            std::min({1.0f, size.width / picture.width, size.height / picture.height}));
    }
    m_spinner->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    addChild(m_spinner, 2);
    // Without an action the spinner is still shown, only motionless.
    if (engine::ActionInterval* spin = MXUtility::activityAction()) {
        m_spinner->runAction(spin);
    }
}

void MXLoadMoreCell::stopActivity() {
    if (m_button != nullptr) {
        m_button->setVisible(true);
    }
    if (m_spinner != nullptr) {
        m_spinner->removeFromParentAndCleanup(true);
        // Cleared because startActivity takes a non-null pointer as a spinner that is still
        // running.
        m_spinner = nullptr;
    }
}

void MXLoadMoreCell::setIsAnimating(bool animating) {
    m_isAnimating = animating;
    if (animating) {
        startActivity();
    } else {
        stopActivity();
    }
}

void MXLoadMoreCell::onEnter() {
    MXColorCell::onEnter();
    // The flag outlives onExit, so a cell that was animating when it left the stage gets a new
    // spinner here.
    if (m_isAnimating) {
        startActivity();
    }
}

void MXLoadMoreCell::onExit() {
    // Removes the spinner but leaves m_isAnimating set for the next onEnter. A spinner from a
    // delayed press alone isn't touched.
    if (m_isAnimating) {
        stopActivity();
    }
    MXColorCell::onExit();
}
