#pragma once

#include "AppLifecycle.h"
#include "DesktopOptions.h"
#include "InputMapper.h"

#include <SDL_events.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Application;
class FrameChangeFilter;
class GLContext;
class GLES2Renderer;
class Sound;
} // namespace engine

class DesktopHost;
class DesktopPlatform;
class HostOverlay;
class NotificationStore;
class OverlayRenderer;
class UrlOpener;

/// The `velorak` program: set-up, the frame loop and tear-down. It owns the window and its GL ES 2
/// context, the renderer, the sound device, the input mapping and the host services, starts the
/// game when its drawing surface exists and runs one fixed step of 1/60 s per frame, sleeping
/// the rest of each frame (physics never sees a variable dt). With a screenshot path it runs
/// headless for a fixed number of frames and writes the last one to a PNG file.
class DesktopApp {
public:
    /// Makes the game's application object (called once, when the surface exists).
    using ApplicationFactory = std::function<std::unique_ptr<engine::Application>()>;

    /// Exit status of a run that went wrong (no window, no GL, no writable directory …).
    static constexpr int kFailure = 1;

    DesktopApp(DesktopOptions options, ApplicationFactory makeApplication);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    /// Runs until the player quits or the frames asked for are done; the exit status.
    int run();

    /// Where the game's resources are: $VELORAK_RESOURCES, else a "Resources" directory beside
    /// the program or up to three levels above it, else the build's own, else ./Resources.
    static std::string findResourceRoot();

private:
    bool setUp();
    void tearDown();
    void handleEvent(const SDL_Event& event);
    void handleInput(const SDL_Event& event);
    void updateGeometry();
    void toggleFullscreen();
    void openController(int deviceIndex);
    /// Starts looking for game controllers (once, in a window, after the first frame).
    void startControllers();
    /// Draws the current scene again without stepping it (the window was uncovered while the
    /// game is in the background).
    void redrawStill();
    void fail(const std::string& message);

    DesktopOptions m_options;
    ApplicationFactory m_makeApplication;
    bool m_headless = false;
    bool m_quit = false;
    bool m_failed = false;
    bool m_wasModal = false;
    bool m_sdlStarted = false;
    bool m_controllersStarted = false;
    int m_frameStartHandler = 0;

    std::unique_ptr<DesktopPlatform> m_platform;
    std::unique_ptr<engine::GLContext> m_context;
    std::unique_ptr<engine::GLES2Renderer> m_renderer;
    /// In a window, between the overlay and the GL renderer: unchanged frames are neither drawn
    /// nor presented again.
    std::unique_ptr<engine::FrameChangeFilter> m_frameFilter;
    std::unique_ptr<HostOverlay> m_overlay;
    std::unique_ptr<OverlayRenderer> m_overlayRenderer;
    std::unique_ptr<engine::Sound> m_sound;
    std::unique_ptr<NotificationStore> m_notifications;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<DesktopHost> m_host;
    std::unique_ptr<engine::Application> m_application;
    std::vector<void*> m_controllers; ///< SDL_GameController handles
    InputMapper m_mapper;
    AppLifecycle m_lifecycle;
    std::vector<InputCommand> m_commands;
};
