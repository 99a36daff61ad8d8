#include "SHDialogBase.h"

#include "SHPlatform.h"
#include "SHUtility.h"

#include "engine/Actions.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

namespace SHUI {

SHDialogBase* SHDialogBase::create() {
    auto* dialog = new SHDialogBase;
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

SHDialogBase::~SHDialogBase() {
    if (m_enterAction != nullptr) {
        m_enterAction->release();
    }
}

bool SHDialogBase::init() {
    if (!initWithColor(engine::Color4B{0, 0, 0, 0})) {
        return false;
    }
    setKeypadEnabled(true);
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    // The design area is the dialog: it grows in about its own centre.
    setContentSize(design);
    SHSupports::SHUtility::scaleLayerToCenter(this, design);
    return true;
}

void SHDialogBase::onEnter() {
    SHPopLayerBase::onEnter();
    if (m_enterAction != nullptr) {
        return; // re-entering the stage does not pop again
    }
    const float scale = getScale();
    m_enterAction = engine::Sequence::create(
        {engine::ScaleTo::create(kPopHalfDuration, scale + kPopScaleGrowth),
         engine::ScaleTo::create(kPopHalfDuration, scale)});
    m_enterAction->retain();
    runAction(m_enterAction);
}

void SHDialogBase::onExit() {
    SHPopLayerBase::onExit();
}

void SHDialogBase::cleanup() {
    // Shown by the queue and gone without close() (taken away with its scene): the queue still
    // counts it as showing and would hold back every later dialog. Tell it, as close() would.
    if (!m_exitNotification.empty()) {
        const std::string name = m_exitNotification;
        m_exitNotification.clear();
        m_colorLayer = nullptr;
        engine::NotificationCenter::getInstance()->postNotification(name);
    }
    SHPopLayerBase::cleanup();
}

void SHDialogBase::keyBackClicked() {
    onBackKey();
}

void SHDialogBase::keyMenuClicked() {}

void SHDialogBase::onBackKey() {
    close();
}

void SHDialogBase::close() {
    // Careful: removing the dialog may release it; keep it until we are done.
    const engine::RefPtr<SHDialogBase> keep(this);
    if (!m_exitNotification.empty()) {
        const std::string name = m_exitNotification;
        m_exitNotification.clear(); // a second close posts nothing
        engine::NotificationCenter::getInstance()->postNotification(name);
    }
    if (m_colorLayer != nullptr) {
        engine::LayerColor* layer = m_colorLayer;
        m_colorLayer = nullptr;
        layer->removeFromParent();
    } else {
        removeFromParent();
    }
}

} // namespace SHUI
