#pragma once

#include "Answer.h"

#include <cstddef>
#include <string_view>

namespace server {

/// One endpoint of a service: its path, the member function answering it and the rule the
/// service applies before (`Rule`, the service's own: which caller it needs).
template <typename Service, typename Call, typename Rule> struct Route {
    const char* path;
    Answer (Service::*handler)(Call& call);
    Rule rule;
};

/// The route of `routes` for `path`, or nullptr.
template <typename Service, typename Call, typename Rule, std::size_t N>
const Route<Service, Call, Rule>* findRoute(const Route<Service, Call, Rule> (&routes)[N],
                                            std::string_view path) {
    for (const Route<Service, Call, Rule>& route : routes) {
        if (path == route.path) {
            return &route;
        }
    }
    return nullptr;
}

} // namespace server
