#pragma once

#include "engine/DelegateList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// The device keys the game listens to.
enum class KeypadKey : std::uint8_t { Back, Menu };

/// Something that receives the Back and Menu keys. Both do nothing by default.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    /// The Back key was pressed (Escape on a desktop).
    virtual void keyBackClicked();
    /// The Menu key was pressed.
    virtual void keyMenuClicked();
    /// A modal handler (a dialog over a screen) takes the keys alone; false by default.
    virtual bool isKeypadModal() const;
};

/// Hands each key press to every registered handler, in the order they registered — unless a
/// modal handler is registered: then only the most recently registered modal handler gets it
/// (Back closes the top dialog and nothing under it hears the key). Handlers may
/// be added or removed while a key is delivered: a removed handler is not called again, an added
/// one first sees the next key. Reference-counted handlers are retained while registered.
class KeypadDispatcher {
public:
    /// The dispatcher of the main thread.
    static KeypadDispatcher* getInstance();

    /// Registers a handler once (a second registration is ignored).
    void addDelegate(KeypadDelegate* delegate) { m_delegates.add(delegate); }
    void removeDelegate(KeypadDelegate* delegate) { m_delegates.remove(delegate); }
    void removeAllDelegates() { m_delegates.clear(); }
    bool isRegistered(const KeypadDelegate* delegate) const {
        return m_delegates.contains(delegate);
    }
    std::size_t delegateCount() const { return m_delegates.size(); }

    /// Delivers one key press (the input driver calls this at the frame start); true when at
    /// least one handler got it.
    bool dispatchKeypad(KeypadKey key);

private:
    KeypadDispatcher() = default;

    DelegateList<KeypadDelegate> m_delegates;
};

} // namespace engine
