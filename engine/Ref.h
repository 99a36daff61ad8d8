#pragma once

#include <atomic>
#include <vector>

namespace engine {

/// Base of every engine object that is shared by pointer: an atomic reference count that starts
/// at 1 for the creator. `create` factories hand out autoreleased objects; the autorelease pool
/// drops that first reference at the end of the frame unless someone retained the object.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one reference.
    void retain();
    /// Drops one reference; the object deletes itself when the last one goes.
    void release();
    /// Hands the creator's reference to the current autorelease pool; returns this.
    Ref* autorelease();
    /// Current number of references.
    unsigned int getReferenceCount() const { return m_referenceCount.load(); }

protected:
    Ref() = default;

private:
    std::atomic<unsigned int> m_referenceCount{1};
};

/// Typed autorelease for the factories: `return engine::autoreleased(new Sprite)`.
template <typename T> T* autoreleased(T* object) {
    if (object != nullptr) {
        object->autorelease();
    }
    return object;
}

/// Objects waiting for their creator reference to be released at the end of the frame. Used from
/// the main thread only; worker threads hold plain retained references.
class AutoreleasePool {
public:
    /// The pool of the main thread.
    static AutoreleasePool& current();

    /// Queues one release of the object.
    void addObject(Ref* object);
    /// Releases every queued object once (objects autoreleased while draining are released in
    /// the same drain).
    void drain();
    /// Number of releases waiting.
    std::size_t size() const { return m_objects.size(); }
    /// True when the object has a release waiting in this pool.
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

/// Retains the value it holds, like the engine's "retained property" idiom. Copying retains,
/// destruction releases.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_object(object) {
        if (m_object)
            m_object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~RefPtr() {
        if (m_object)
            m_object->release();
    }
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const RefPtr& other) const { return m_object == other.m_object; }
    bool operator==(const T* other) const { return m_object == other; }

private:
    T* m_object = nullptr;
};

} // namespace engine
