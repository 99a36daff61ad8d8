/*
 * Keeps the newest application object reachable through a global and launches each object at most
 * once.
 */
#include "engine/Application.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() : m_previous(g_application) {
    g_application = this;
}

Application::~Application() {
    if (g_application == this) {
        g_application = m_previous;
    }
}

bool Application::run() {
    if (!m_launched) {
        // Set before the handler runs, so a nested call returns false instead of launching again.
        m_launched = true;
        m_launchResult = applicationDidFinishLaunching();
    }
    return m_launchResult;
}

Application* Application::getInstance() {
    return g_application;
}

} // namespace engine
