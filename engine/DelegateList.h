#pragma once

#include "engine/Ref.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

/// The handlers of a dispatcher that calls every one of them (keys, tilt). Handlers may be added
/// or removed while a call goes round: a removed handler is not called again, an added one first
/// sees the next call. Reference-counted handlers are retained while registered.
template <typename Delegate> class DelegateList {
public:
    /// Registers a handler once (a second registration is ignored).
    void add(Delegate* delegate) {
        if (delegate == nullptr || contains(delegate)) {
            return;
        }
        auto entry = std::make_shared<Entry>();
        entry->delegate = delegate;
        entry->owner = dynamic_cast<Ref*>(delegate);
        m_entries.push_back(std::move(entry));
    }

    void remove(Delegate* delegate) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [delegate](const auto& e) { return e->delegate == delegate; });
        if (it != m_entries.end()) {
            // Keep the entry alive until the end of this function: a call going round holds it.
            const std::shared_ptr<Entry> entry = *it;
            entry->removed = true;
            m_entries.erase(it);
        }
    }

    void clear() {
        auto entries = std::move(m_entries);
        m_entries.clear();
        for (auto& entry : entries) {
            entry->removed = true;
        }
    }

    bool contains(const Delegate* delegate) const {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [delegate](const auto& e) { return e->delegate == delegate; });
    }

    std::size_t size() const { return m_entries.size(); }

    /// Calls `call(delegate)` for every handler registered now; returns how many were called.
    template <typename Call> std::size_t forEach(Call&& call) const {
        // A handler often closes the screen that registered it: work on a snapshot.
        const auto entries = m_entries;
        std::size_t called = 0;
        for (const auto& entry : entries) {
            if (!entry->removed) {
                ++called;
                call(*entry->delegate);
            }
        }
        return called;
    }

private:
    struct Entry {
        Delegate* delegate = nullptr;
        RefPtr<Ref> owner;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace engine
