#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

// Callbacks name a member function of a reference-counted target. The pair (target, member) is
// the callback's identity: scheduling the same pair again updates it, unscheduling removes it.
// Derived classes' members convert with the helpers below.

/// Timer and per-frame callback: receives the seconds since its last call.
using SEL_SCHEDULE = void (Ref::*)(float);
/// Call-back action without arguments.
using SEL_CallFunc = void (Ref::*)();
/// Call-back action that receives the node running the action.
using SEL_CallFuncN = void (Ref::*)(Node*);
/// Notification observer and call-back with an object argument.
using SEL_CallFuncO = void (Ref::*)(Ref*);
/// Menu item activation: receives the item.
using SEL_MenuHandler = void (Ref::*)(Ref*);

template <typename T> constexpr SEL_SCHEDULE schedule_selector(void (T::*member)(float)) {
    return static_cast<SEL_SCHEDULE>(member);
}
template <typename T> constexpr SEL_CallFunc callfunc_selector(void (T::*member)()) {
    return static_cast<SEL_CallFunc>(member);
}
template <typename T> constexpr SEL_CallFuncN callfuncN_selector(void (T::*member)(Node*)) {
    return static_cast<SEL_CallFuncN>(member);
}
template <typename T> constexpr SEL_CallFuncO callfuncO_selector(void (T::*member)(Ref*)) {
    return static_cast<SEL_CallFuncO>(member);
}
template <typename T> constexpr SEL_MenuHandler menu_selector(void (T::*member)(Ref*)) {
    return static_cast<SEL_MenuHandler>(member);
}

} // namespace engine
