/*
 * Wraps a callback as an action, either as a function or as a member pointer with a retained
 * target. update ignores the progress value and goes straight to execute.
 */
#include "engine/CallFunc.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* action = new CallFunc;
    if (target != nullptr) {
        target->retain();
    }
    action->m_selectorTarget = target;
    action->m_selector = selector;
    return autoreleased(action);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc;
    action->m_function = std::move(function);
    return autoreleased(action);
}

CallFunc::~CallFunc() {
    if (m_selectorTarget != nullptr) {
        m_selectorTarget->release();
    }
}

CallFunc* CallFunc::clone() const {
    // The function form wins when it is set; otherwise the copy takes its own reference to the
    // target.
    CallFunc* copy = m_function ? create(m_function) : create(m_selectorTarget, m_selector);
    return copyTag(copy, *this);
}

void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    // An empty function, a null target or a null selector is accepted at creation, and then
    // nothing is called here.
    if (m_function) {
        m_function();
    } else if (m_selectorTarget != nullptr && m_selector != nullptr) {
        (m_selectorTarget->*m_selector)();
    }
}

} // namespace engine
