#pragma once

#include "engine/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

/// Runs actions one after another. Instant actions and call-backs run exactly once each, in
/// order, however much time one frame covers.
class Sequence : public ActionInterval {
public:
    /// Null entries are skipped.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    /// The reversed actions in reverse order; nullptr when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const { return m_actions; }

protected:
    ~Sequence() override;

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<float> m_starts;              // start time of each action, seconds
    std::size_t m_current = 0;                // first action not yet finished
    bool m_currentStarted = false;
};

} // namespace engine
