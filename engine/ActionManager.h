#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

/// Steps every running action once per frame: targets in the order they first got an action,
/// each target's actions in the order they were started. An action that is done is stopped and
/// dropped. Targets and actions are retained while they run. Actions added during a step first
/// run in the next step; actions removed during a step are stopped at once and released after it.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts `action` on `target`. `paused` applies when the target has no actions yet.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    /// First action of the target with the tag, or nullptr.
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    /// Steps every action by dt seconds.
    void update(float dt);

private:
    struct Entry;

    Entry* findEntry(Node* target) const;
    /// Stops and unlists one action of an entry (released at once or after the step).
    void detach(Entry& entry, std::size_t index);
    void sweep();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<Action*> m_released; // removed during a step, released after it
    bool m_inUpdate = false;
    bool m_sweepNeeded = false; // an action was unlisted since the last sweep
};

} // namespace engine
