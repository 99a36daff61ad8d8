#pragma once

#include <SDL_events.h>

#include <cstdint>

namespace engine {
class Application;
}

/// Tells when the app goes to the background and comes back, from the window's events: it is in
/// the background while the window is minimised or hidden, or while it does not have the focus.
/// Each change runs the application's background or foreground handler once (minimising a
/// focused window is one change, not two).
class AppLifecycle {
public:
    /// What an event changed.
    enum class Change : std::uint8_t { None, EnteredBackground, EnteredForeground };

    /// Feeds one event; on a change, calls the handler of `application` (the running one when
    /// nullptr; none before the game has launched).
    Change handleEvent(const SDL_Event& event, engine::Application* application = nullptr);
    /// True while the app is in the background.
    bool isInBackground() const { return m_minimised || !m_focused; }
    /// True while the window is minimised or hidden (nothing of it can be seen).
    bool isMinimised() const { return m_minimised; }

private:
    bool m_minimised = false;
    bool m_focused = true;
};
