#pragma once

#include "engine/Action.h"
#include "engine/Callbacks.h"

#include <functional>

namespace engine {

/// Calls a member of a target or a function with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void update(float t) override;
    /// Makes the call.
    virtual void execute();

protected:
    ~CallFuncN() override;

    Ref* m_selectorTarget = nullptr; // retained
    SEL_CallFuncN m_selector = nullptr;
    std::function<void(Node*)> m_function;
};

} // namespace engine
