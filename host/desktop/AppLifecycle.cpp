/*
 * Folds window and app events into two flags and compares the background state they give before
 * and after each event. Only a difference reaches the application's handlers and the returned
 * change.
 */
#include "AppLifecycle.h"

#include "engine/Application.h"

AppLifecycle::Change AppLifecycle::handleEvent(const SDL_Event& event,
                                               engine::Application* application) {
    const bool wasInBackground = isInBackground();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            m_minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_minimised = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            break;
        default:
            break;
        }
        break;
    // What SDL reports on systems that send apps to the background themselves.
    case SDL_APP_DIDENTERBACKGROUND:
        m_minimised = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        m_minimised = false;
        // Without this, a focus loss seen earlier would keep the app in the background after its
        // return.
        m_focused = true;
        break;
    default:
        break;
    }
    const bool inBackground = isInBackground();
    // Losing the focus and then being minimised gives EnteredBackground, then None. On the way
    // back, a restore without focus is still None; gaining the focus gives EnteredForeground.
    if (inBackground == wasInBackground) {
        return Change::None;
    }
    if (application == nullptr) {
        application = engine::Application::getInstance();
    }
    // Before launch no handler runs, yet the change is still returned to the caller.
    if (application != nullptr && application->hasLaunched()) {
        if (inBackground) {
            application->applicationDidEnterBackground();
        } else {
            application->applicationWillEnterForeground();
        }
    }
    return inBackground ? Change::EnteredBackground : Change::EnteredForeground;
}
