#pragma once

#include "engine/Action.h"
#include "engine/Callbacks.h"

#include <functional>

namespace engine {

/// Calls a member of a target (retained while the action lives) or a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;
    /// Makes the call.
    virtual void execute();

protected:
    ~CallFunc() override;

    Ref* m_selectorTarget = nullptr; // retained
    SEL_CallFunc m_selector = nullptr;
    std::function<void()> m_function;
};

} // namespace engine
