/*
 * Holds dialogs waiting to be shown and puts them on the running scene, each on its own dimming
 * layer. Adding a dialog, a dialog's exit notification and the scheduled retry all end in
 * showDialog, which takes the head of the queue. The showing count links the two ends: it rises
 * when a dialog goes up and falls when its notification arrives, and the next one waits until it
 * is zero.
 */
#include "SHDialogQueue.h"

#include "SHDialogBase.h"

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <algorithm>

namespace SHUI {

namespace {
SHDialogQueue* g_queue = nullptr;
} // namespace

SHDialogQueue* SHDialogQueue::shareQueue() {
    if (g_queue == nullptr) {
        g_queue = new SHDialogQueue;
        engine::NotificationCenter::getInstance()->addObserver(
            g_queue, engine::callfuncO_selector(&SHDialogQueue::exitNotification),
            kSHDialogQueueExitNotification);
    }
    return g_queue;
}

void SHDialogQueue::purgeSharedQueue() {
    if (g_queue == nullptr) {
        return;
    }
    SHDialogQueue* queue = g_queue;
    g_queue = nullptr;
    // Observer and pending retry are removed before the release, so that neither can call the
    // instance after it is dropped.
    engine::NotificationCenter::getInstance()->removeAllObservers(queue);
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(queue);
    queue->clearQueue();
    queue->release();
}

SHDialogQueue::~SHDialogQueue() {
    clearQueue();
}

void SHDialogQueue::addDialog(SHDialogBase* dialog) {
    if (dialog == nullptr) {
        return;
    }
    // The queue owns a reference for as long as the dialog waits; showDialog, removeDialog and
    // clearQueue each give it back.
    dialog->retain();
    m_queue.push_back(dialog);
    if (m_showingCount == 0) {
        showDialog();
    }
}

void SHDialogQueue::insertDialog(SHDialogBase* dialog, unsigned index) {
    if (index > m_queue.size()) {
        addDialog(dialog);
        return;
    }
    if (dialog == nullptr) {
        return;
    }
    dialog->retain();
    m_queue.insert(m_queue.begin() + long(index), dialog);
    // Index 0 does not wait for the count. Shown over another dialog it makes the count 2, so the
    // next waiting dialog comes up only after both have closed.
    if (index == 0 || m_showingCount == 0) {
        showDialog();
    }
}

void SHDialogQueue::removeDialog(SHDialogBase* dialog) {
    if (dialog == nullptr) {
        return;
    }
    auto found = std::find(m_queue.begin(), m_queue.end(), dialog);
    if (found != m_queue.end()) {
        m_queue.erase(found);
        dialog->release();
    }
}

void SHDialogQueue::clearQueue() {
    std::vector<SHDialogBase*> waiting;
    // The member is emptied before any release, so code run by a dialog's destruction finds no
    // released pointers in the queue.
    waiting.swap(m_queue);
    for (SHDialogBase* dialog : waiting) {
        dialog->release();
    }
}

void SHDialogQueue::showDialog() {
    // A retry can find the queue emptied since it was scheduled.
    if (m_queue.empty()) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    // A scene about to be replaced would take the dialog away with it: wait for the new one,
    // as for a transition.
    const bool ready = scene != nullptr && scene->isRunning() && !scene->isTransition() &&
                       !director->hasPendingScene();
    if (!ready) {
        director->getScheduler()->scheduleSelector(
            engine::schedule_selector(&SHDialogQueue::checkScene), this, 0, 0, 0, false);
        return;
    }
    ++m_showingCount;
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B{0, 0, 0, kDimOpacity});
    SHDialogBase* dialog = m_queue.front();
    dialog->setColorLayer(dim);
    dialog->setExitNotification(kSHDialogQueueExitNotification);
    dim->addChild(dialog);
    scene->addChild(dim, kDialogZOrder);
    m_queue.erase(m_queue.begin());
    dialog->release(); // the dimming layer holds it now
}

void SHDialogQueue::exitNotification(engine::Ref*) {
    --m_showingCount;
    if (m_showingCount == 0) {
        showDialog();
    }
}

void SHDialogQueue::checkScene(float) {
    showDialog();
}

} // namespace SHUI
