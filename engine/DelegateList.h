#pragma once

#include "engine/Ref.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

/// The handlers of a dispatcher that calls every one of them (keys, tilt). Handlers may be added
/// or removed while a call goes round: a removed handler is not called again, an added one first
/// sees the next call. Reference-counted handlers are retained while registered. A list belongs
/// to the main thread: its entries are counted without atomics.
template <typename Delegate> class DelegateList {
public:
    /// Registers a handler once (a second registration is ignored).
    void add(Delegate* delegate) {
        if (delegate == nullptr || contains(delegate)) {
            return;
        }
        Held entry(new Entry);
        entry->delegate = delegate;
        entry->owner = dynamic_cast<Ref*>(delegate);
        m_entries.push_back(std::move(entry));
    }

    void remove(Delegate* delegate) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [delegate](const auto& e) { return e->delegate == delegate; });
        if (it != m_entries.end()) {
            // Keep the entry alive until the end of this function: a call going round holds it.
            const Held entry = *it;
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
        // A handler often closes the screen that registered it: work on a snapshot, kept on the
        // stack for the few handlers a dispatcher has, so a call each frame allocates nothing.
        const std::size_t count = m_entries.size();
        if (count <= kSnapshotOnStack) {
            std::array<Held, kSnapshotOnStack> entries;
            std::copy(m_entries.begin(), m_entries.end(), entries.begin());
            return callEach(entries.data(), count, call);
        }
        const auto entries = m_entries;
        return callEach(entries.data(), count, call);
    }

private:
    static constexpr std::size_t kSnapshotOnStack = 4;

    struct Entry {
        Delegate* delegate = nullptr;
        RefPtr<Ref> owner;
        bool removed = false;
        std::size_t holders = 0; // the list and the snapshots of calls going round
    };

    // Holds an entry alive, like a shared pointer whose count is a plain integer: every
    // holder lives on the main thread, and a call each frame then costs no atomic operations.
    class Held {
    public:
        Held() = default;
        explicit Held(Entry* entry) : m_entry(entry) { hold(); }
        Held(const Held& other) : m_entry(other.m_entry) { hold(); }
        Held(Held&& other) noexcept : m_entry(other.m_entry) { other.m_entry = nullptr; }
        Held& operator=(Held other) noexcept {
            std::swap(m_entry, other.m_entry);
            return *this;
        }
        ~Held() {
            if (m_entry != nullptr && --m_entry->holders == 0) {
                delete m_entry;
            }
        }
        Entry* operator->() const { return m_entry; }
        Entry& operator*() const { return *m_entry; }

    private:
        void hold() {
            if (m_entry != nullptr) {
                ++m_entry->holders;
            }
        }
        Entry* m_entry = nullptr;
    };

    template <typename Call>
    static std::size_t callEach(const Held* entries, std::size_t count, Call& call) {
        std::size_t called = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries[i]->removed) {
                ++called;
                call(*entries[i]->delegate);
            }
        }
        return called;
    }

    std::vector<Held> m_entries;
};

} // namespace engine
