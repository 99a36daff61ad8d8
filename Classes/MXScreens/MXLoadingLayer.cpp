/*
 * Moves a progress bar frame by frame towards a target that its owner raises with setTarget.
 * Entering the stage begins a run from empty and leaving it ends the per-frame updates. When the
 * bar is full, updateProgress stops itself and calls loadingDidFinished, which a derived class can
 * override.
 */
#include "MXLoadingLayer.h"

#include "DDSharers.h"
#include "SHLanguages.h"
#include "SHPlatform.h"
#include "SHUtility.h"

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace {

constexpr engine::Vec2 kFrameAt{240, 170}; // in the 480 × 320 design area
constexpr float kBarInset = 4;             // points above the frame's bottom edge
constexpr float kFull = 100;               // percent

} // namespace

MXLoadingLayer* MXLoadingLayer::create() {
    auto* layer = new MXLoadingLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXLoadingLayer::~MXLoadingLayer() = default;

bool MXLoadingLayer::init() {
    if (!SHKeyPadLayer::init()) {
        return false;
    }
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_frame = engine::Sprite::create(SHLanguages::curLanguages()->valueForFile("loading/l_db.png"));
    if (m_frame == nullptr) {
        // An empty sprite stands in for a missing picture, because the other methods use m_frame
        // without a null test.
        m_frame = engine::Sprite::create();
    }
    m_frame->setPosition(kFrameAt);
    addChild(m_frame, -1);

    engine::Sprite* bar = engine::Sprite::create("loading/l_jdt.png");
    m_progressBar = engine::ProgressTimer::create(bar != nullptr ? bar : engine::Sprite::create());
    m_progressBar->setType(engine::ProgressTimerType::Bar);
    // It fills from the left.
    m_progressBar->setMidpoint({0, 0});
    // Only the width changes with the percentage; the height is always whole.
    m_progressBar->setBarChangeRate({1, 0});
    m_progressBar->setAnchorPoint({0.5f, 0});
    // In the frame's coordinates, as the bar is its child; this is also why hiding the frame hides
    // the bar.
    m_progressBar->setPosition(m_frame->getContentSize().width / 2, kBarInset);
    m_frame->addChild(m_progressBar);

    SHSupports::SHUtility::scaleLayerToMiddleBottom(this, design);
    return true;
}

void MXLoadingLayer::onEnter() {
    SHKeyPadLayer::onEnter();
    startProgress();
}

void MXLoadingLayer::onExit() {
    stopProgress();
    SHKeyPadLayer::onExit();
}

void MXLoadingLayer::startProgress() {
    stopProgress();
    setProgressVisible(true);
    // A target set before the layer enters the stage is lost here, so setTarget belongs after
    // onEnter.
    m_target = 0;
    m_progressBar->setPercentage(0);
    schedule(engine::schedule_selector(&MXLoadingLayer::updateProgress));
}

void MXLoadingLayer::stopProgress() {
    unschedule(engine::schedule_selector(&MXLoadingLayer::updateProgress));
}

void MXLoadingLayer::setProgressVisible(bool visible) {
    m_frame->setVisible(visible);
}

void MXLoadingLayer::updateProgress(float) {
    const float percentage = m_progressBar->getPercentage();
    // The exact comparison works because the bar climbs from 0 in whole steps, which a float holds
    // exactly.
    if (percentage == kFull) {
        // Stopped before the hook runs, so an override may call startProgress without its new run
        // being cancelled.
        stopProgress();
        loadingDidFinished();
        return;
    }
    // A target of 0.5 lets the bar climb to 50 and wait there. With 0.255 it goes from 25 to 26,
    // so it can pass the target by less than one percent.
    if (percentage < static_cast<float>(m_target * kFull)) {
        m_progressBar->setPercentage(percentage + 1);
    }
}

void MXLoadingLayer::loadingDidFinished() {
    setProgressVisible(false);
}

void MXLoadingLayer::keyBackClicked() {
    DDSharers::showExitConfirmDlg();
}
