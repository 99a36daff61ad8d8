#pragma once

namespace engine {

/// The game's application object: the host creates one, then calls `run` once its drawing
/// surface exists, and the background / foreground handlers when the app leaves and comes back.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The launch handler: sets the game up and shows its first scene; true on success.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background.
    virtual void applicationDidEnterBackground() {}
    /// The app came back to the foreground.
    virtual void applicationWillEnterForeground() {}

    /// Calls the launch handler the first time; later calls do nothing and return the first
    /// result.
    bool run();
    /// True once `run` has called the launch handler.
    bool hasLaunched() const { return m_launched; }

    /// The application object the host created (the most recent one alive), or nullptr.
    static Application* getInstance();

private:
    bool m_launched = false;
    bool m_launchResult = false;
    Application* m_previous = nullptr;
};

} // namespace engine
