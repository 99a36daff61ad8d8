#pragma once

#include "engine/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

/// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    /// Null entries are skipped.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Spawn() override;

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<bool> m_finished;
};

} // namespace engine
