/*
 * Keeps running actions in one entry per target node and steps them frame by frame. Removal goes
 * through detach, which only clears the slot; sweep later erases cleared slots and emptied
 * entries. While update walks the lists, m_inUpdate holds sweep back, so indexes and Entry
 * pointers stay valid even when an action adds or removes others. An entry owns one reference to
 * its target and a live slot one to its action, and these are given back after a step rather than
 * in the middle of it.
 */
#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Platform.h"

#include <algorithm>

namespace engine {

namespace {
struct Slot {
    Action* action = nullptr; // retained; nullptr once removed
    // Makes the running walk skip the slot; the next update clears the flag before it steps
    // anything.
    bool addedDuringStep = false;
};
} // namespace

// Held through unique_ptr, so an Entry pointer survives growth of m_entries. The paused flag
// vanishes with the entry once its last action is swept.
struct ActionManager::Entry {
    Node* target = nullptr; // retained
    bool paused = false;
    std::vector<Slot> slots;

    // Cleared slots linger until the sweep, so slots.size() could count too many during a step.
    std::size_t liveCount() const {
        return std::size_t(std::count_if(slots.begin(), slots.end(),
                                         [](const Slot& s) { return s.action != nullptr; }));
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// A null target finds nothing, because addAction never stores one.
ActionManager::Entry* ActionManager::findEntry(Node* target) const {
    for (const auto& entry : m_entries) {
        if (entry->target == target) {
            return entry.get();
        }
    }
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    // One action object runs on one node at a time (clone it to run it twice).
    for (const auto& existing : m_entries) {
        for (const Slot& slot : existing->slots) {
            // Cleared slots hold null and cannot match, so an action removed earlier in the same
            // step may be added again.
            if (slot.action == action) {
                log("ActionManager::addAction: the action is already running; not added");
                return;
            }
        }
    }
    Entry* entry = findEntry(target);
    if (entry == nullptr) {
        auto created = std::make_unique<Entry>();
        created->target = target;
        created->paused = paused;
        // One reference per entry, however many actions the target gets.
        target->retain();
        entry = created.get();
        m_entries.push_back(std::move(created));
    }
    action->retain();
    entry->slots.push_back({action, m_inUpdate});
    // Comes last, when the action is retained and listed, so code reached from the start already
    // finds it here.
    action->startWithTarget(target);
}

// The index must name a live slot, and the caller has to sweep afterwards. The slot is cleared
// before stop(), so anything stop() triggers sees the action as gone and cannot detach it twice.
void ActionManager::detach(Entry& entry, std::size_t index) {
    Action* action = entry.slots[index].action;
    entry.slots[index].action = nullptr;
    m_sweepNeeded = true;
    action->stop();
    if (m_inUpdate) {
        // The action may be the one being stepped (a call-back that stops its own sequence).
        m_released.push_back(action);
    } else {
        action->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    for (auto& entry : m_entries) {
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            if (entry->slots[i].action == action) {
                detach(*entry, i);
                sweep();
                return;
            }
        }
    }
}

// Removes just the first match in start order; later actions with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Entry* entry = findEntry(target)) {
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            Action* action = entry->slots[i].action;
            if (action != nullptr && action->getTag() == tag) {
                detach(*entry, i);
                break;
            }
        }
    }
    sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Entry* entry = findEntry(target)) {
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            if (entry->slots[i].action != nullptr) {
                detach(*entry, i);
            }
        }
    }
    sweep();
}

void ActionManager::removeAllActions() {
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        Entry& entry = *m_entries[e];
        for (std::size_t i = 0; i < entry.slots.size(); ++i) {
            if (entry.slots[i].action != nullptr) {
                detach(entry, i);
            }
        }
    }
    sweep();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (Entry* entry = findEntry(target)) {
        for (const Slot& slot : entry->slots) {
            if (slot.action != nullptr && slot.action->getTag() == tag) {
                return slot.action;
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* entry = findEntry(target);
    return entry != nullptr ? entry->liveCount() : 0;
}

// Nothing is remembered for a node without an entry; actions added to it later follow the argument
// of addAction.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = findEntry(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = findEntry(target)) {
        entry->paused = false;
    }
}

bool ActionManager::isTargetPaused(Node* target) const {
    Entry* entry = findEntry(target);
    return entry != nullptr && entry->paused;
}

void ActionManager::update(float dt) {
    m_inUpdate = true;
    for (auto& slotEntry : m_entries) {
        for (auto& slot : slotEntry->slots) {
            slot.addedDuringStep = false;
        }
    }
    // Careful: actions may start or stop actions (on any target) while we step, so walk by index
    // and re-read sizes; removed slots are only cleared.
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        Entry* entry = m_entries[e].get();
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            // Tested before each action, so one that pauses its own target also holds back the
            // rest of that target's list in this frame.
            if (entry->paused) {
                break;
            }
            Action* action = entry->slots[i].action;
            if (action == nullptr || entry->slots[i].addedDuringStep) {
                continue;
            }
            // The pointer outlives the step even if the action removes itself, because detach
            // parks the reference in m_released while m_inUpdate is set.
            action->step(dt);
            // The step may have removed the action (then its slot is already cleared).
            if (entry->slots[i].action == action && action->isDone()) {
                detach(*entry, i);
            }
        }
    }
    // Must be reset before sweep(), which returns at once while it is set.
    m_inUpdate = false;
    sweep();
}

void ActionManager::sweep() {
    // Only an unlisted action leaves anything to sweep: most frames there is none.
    if (m_inUpdate || !m_sweepNeeded) {
        return;
    }
    // Reset before the releases below, since a destructor that removes more actions must be able
    // to request a new sweep.
    m_sweepNeeded = false;
    std::vector<Ref*> released;
    for (Action* action : m_released) {
        released.push_back(action);
    }
    m_released.clear();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = **it;
        entry.slots.erase(std::remove_if(entry.slots.begin(), entry.slots.end(),
                                         [](const Slot& s) { return s.action == nullptr; }),
                          entry.slots.end());
        if (entry.slots.empty()) {
            // The entry's reference moves to the list before the entry is erased; otherwise the
            // target would never be released.
            released.push_back(entry.target);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Released last: a target's destructor may come back here to stop its actions.
    for (Ref* object : released) {
        object->release();
    }
}

} // namespace engine
