/*
 * Keeps the atomic count behind shared objects and the list of releases that autorelease defers
 * until drain. The pool stores raw pointers and retains nothing.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference.
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    m_objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may delete objects whose destructors autorelease others: keep draining until the
    // pool stays empty.
    while (!m_objects.empty()) {
        std::vector<Ref*> objects;
        // Swapping the list out first lets addObject grow m_objects during the loop without
        // invalidating its iterators.
        objects.swap(m_objects);
        for (Ref* object : objects) {
            object->release();
        }
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
