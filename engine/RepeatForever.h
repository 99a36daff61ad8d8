#pragma once

#include "engine/Action.h"

namespace engine {

/// Runs an interval action again and again until stopped; time left over when it ends carries
/// into the next round.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ~RepeatForever() override;

    ActionInterval* m_inner = nullptr; // retained
};

} // namespace engine
