/*
 * Wraps a callback that receives the node the action runs on. The callback is a function or a
 * member pointer with a retained target, and update hands over to execute whatever the progress
 * value is.
 */
#include "engine/CallFuncN.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* action = new CallFuncN;
    if (target != nullptr) {
        target->retain();
    }
    action->m_selectorTarget = target;
    action->m_selector = selector;
    return autoreleased(action);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = new CallFuncN;
    action->m_function = std::move(function);
    return autoreleased(action);
}

CallFuncN::~CallFuncN() {
    // Null in the function form, where the action holds no reference of its own to give back.
    if (m_selectorTarget != nullptr) {
        m_selectorTarget->release();
    }
}

CallFuncN* CallFuncN::clone() const {
    CallFuncN* copy = m_function ? create(m_function) : create(m_selectorTarget, m_selector);
    return copyTag(copy, *this);
}

void CallFuncN::update(float) {
    execute();
}

void CallFuncN::execute() {
    // m_target is read at the moment of the call, so the node is not fixed when the action is
    // created.
    if (m_function) {
        m_function(m_target);
    } else if (m_selectorTarget != nullptr && m_selector != nullptr) {
        (m_selectorTarget->*m_selector)(m_target);
    }
}

} // namespace engine
