#include "DesktopApp.h"

#include "DDNative.h"
#include "DesktopHost.h"
#include "DesktopPlatform.h"
#include "Host.h"
#include "HostOverlay.h"
#include "NotificationStore.h"
#include "OverlayRenderer.h"
#include "UrlOpener.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameChangeFilter.h"
#include "engine/InputDriver.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"
#include "engine/backends/GLContext.h"
#include "engine/backends/GLES2Renderer.h"
#include "engine/backends/SDLSound.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#ifndef VELORAK_BUILD_RESOURCES
#define VELORAK_BUILD_RESOURCES ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A window smaller than this leaves no room for the game's screens, in screen coordinates.
constexpr int kMinimumWindowWidth = 240;
constexpr int kMinimumWindowHeight = 160;
// How long the loop sleeps between looks at the window while the game is in the background.
constexpr int kBackgroundWaitMilliseconds = 100;
// Behind by more than this, the loop stops trying to catch up and starts counting afresh.
constexpr std::chrono::milliseconds kMaxLag{250};
// A vertex nearer than this to where it is on the screen leaves the frame unchanged: a
// sixty-fourth of a pixel moves an edge's coverage by under 2 %, at most four steps of 255, so a
// layer that settles by tiny amounts (or a wide layer whose far corner, thousands of points off
// the screen, wobbles by a float's last bits) is not redrawn every frame.
constexpr float kStillFrameTolerancePixels = 1.0f / 64;
// Levels above the program searched for "Resources" (build/host/desktop/velorak → build/).
constexpr int kResourceSearchDepth = 3;

// Windows and GL contexts of finished runs, kept until the process ends (see tearDown).
std::vector<std::unique_ptr<engine::GLContext>>& contextsKeptUntilExit() {
    static auto* contexts = new std::vector<std::unique_ptr<engine::GLContext>>;
    return *contexts;
}

bool isRelease(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
    case SDL_KEYUP:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMOVED:
        return true;
    default:
        return false;
    }
}

} // namespace

DesktopApp::DesktopApp(DesktopOptions options, ApplicationFactory makeApplication)
    : m_options(std::move(options)), m_makeApplication(std::move(makeApplication)),
      m_headless(!m_options.screenshotPath.empty()) {}

DesktopApp::~DesktopApp() {
    tearDown();
}

std::string DesktopApp::findResourceRoot() {
    std::error_code error;
    if (const char* fromEnvironment = std::getenv("VELORAK_RESOURCES");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fs::absolute(fromEnvironment, error).string();
    }
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path directory = program.parent_path();
        for (int level = 0; level <= kResourceSearchDepth && !directory.empty(); ++level) {
            if (fs::is_directory(directory / "Resources", error)) {
                return (directory / "Resources").string();
            }
            directory = directory.parent_path();
        }
    }
    const fs::path built = VELORAK_BUILD_RESOURCES;
    if (!built.empty() && fs::is_directory(built, error)) {
        return built.string();
    }
    return (fs::current_path(error) / "Resources").string();
}

void DesktopApp::fail(const std::string& message) {
    std::fprintf(stderr, "velorak: %s\n", message.c_str());
    m_failed = true;
}

bool DesktopApp::setUp() {
    m_platform = std::make_unique<DesktopPlatform>(m_options.dataDirectory);
    if (!m_platform->isWritableDirectoryUsable()) {
        fail("cannot write to " + m_platform->writableDirectory() +
             " (choose another directory with --data DIR)");
        return false;
    }
    engine::Platform::setCurrent(m_platform.get());

    const std::string resources = findResourceRoot();
    std::error_code error;
    if (!fs::is_directory(resources, error)) {
        engine::log("resources not found at %s: pictures and sounds will be missing (set "
                    "VELORAK_RESOURCES to the built Resources directory)",
                    resources.c_str());
    }
    engine::FileUtils::getInstance()->setResourceRoot(resources);

    // Touch screens report to us as fingers only, and the mouse as the mouse only: each becomes
    // exactly one touch of the game.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Velorak");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        fail(std::string("SDL could not start: ") + SDL_GetError());
        return false;
    }
    m_sdlStarted = true;

    // The stored settings open (on a first launch: are made) while the window and its GL
    // context are made, the longest step of the start; the game reads them first thing. The
    // host's sample scene has no use for them.
    std::jthread settingsOpener;
    if (m_options.show != DesktopOptions::Show::Sample) {
        settingsOpener = std::jthread([] { engine::UserDefault::sharedUserDefault(); });
    }

    engine::GLContext::Options window;
    window.title = "Velorak";
    window.width = m_options.width;
    window.height = m_options.height;
    window.headless = m_headless;
    window.resizable = true;
    window.vsync = !m_headless;
    std::string reason;
    m_context = engine::GLContext::create(window, &reason);
    if (!m_context) {
        fail(reason + (m_headless ? "" : " (for a headless run use --screenshot FILE)"));
        return false;
    }
    engine::log("window %dx%d on %s, %s", m_options.width, m_options.height,
                m_context->videoDriver().c_str(), m_context->glDescription().c_str());
    if (!m_headless) {
        SDL_SetWindowMinimumSize(m_context->window(), kMinimumWindowWidth, kMinimumWindowHeight);
        if (m_options.fullscreen) {
            toggleFullscreen();
        }
    }

    m_renderer = std::make_unique<engine::GLES2Renderer>(*m_context);
    if (!m_renderer->isReady()) {
        fail("the GL ES 2 renderer could not start: " + m_renderer->lastError());
        return false;
    }
    // A screenshot draws every frame; a window draws and presents only frames that changed, so
    // a still screen costs next to nothing.
    engine::Renderer* drawTarget = m_renderer.get();
    if (!m_headless) {
        m_renderer->setRetainsFrame(true);
        m_frameFilter = std::make_unique<engine::FrameChangeFilter>(*m_renderer);
        drawTarget = m_frameFilter.get();
    }
    m_overlay = std::make_unique<HostOverlay>();
    m_overlayRenderer = std::make_unique<OverlayRenderer>(
        *drawTarget, [overlay = m_overlay.get()](engine::Renderer& r) { overlay->draw(r); });
    engine::Renderer::setCurrent(m_overlayRenderer.get());

    // A screenshot has no use for a sound device (and CI machines have none). Game
    // controllers are looked for once the first frame is on the screen (startControllers).
    if (m_headless) {
        m_sound = std::make_unique<engine::NullSound>();
    } else {
        m_sound = std::make_unique<engine::SDLSound>();
    }
    engine::Sound::setCurrent(m_sound.get());

    m_notifications = std::make_unique<NotificationStore>(m_platform->writableDirectory() +
                                                          NotificationStore::kFileName);
    m_notifications->load();
    m_urlOpener = std::make_unique<UrlOpener>();
    m_host = std::make_unique<DesktopHost>(*m_notifications, *m_urlOpener);
    m_host->setExitConfirmHandler(
        [this] { m_overlay->showExitConfirm([this] { m_quit = true; }); });
    m_host->setToastHandler([this](const std::string& title, const std::string& text) {
        m_overlay->showToast(title.empty() ? text : title + "\n" + text);
    });
    Host::install(m_host.get());
    m_platform->setMessageBoxHandler(
        [overlay = m_overlay.get()](const std::string& title, const std::string& message) {
            overlay->showMessageBox(title, message);
        });

    updateGeometry();

    engine::Director* director = engine::Director::getInstance();
    m_frameStartHandler = director->addFrameStartHandler([director] {
        engine::InputDriver::getInstance()->dispatchPending(director->getDeltaTime());
    });
    DDNative::setSurfaceHandlers(
        [this](int, int) {
            if (m_makeApplication) {
                m_application = m_makeApplication();
            }
            if (m_application && !m_application->run()) {
                engine::log("the game did not start");
                m_failed = true;
                m_quit = true;
            }
        },
        [this](int, int) { m_overlayRenderer->invalidateDeviceObjects(); });
    if (settingsOpener.joinable()) {
        settingsOpener.join();
    }
    const engine::Size surface = m_context->drawableSizeInPixels();
    DDNative::nativeSurfaceCreated(int(surface.width), int(surface.height));
    return true;
}

void DesktopApp::startControllers() {
    if (m_controllersStarted || m_headless) {
        return;
    }
    m_controllersStarted = true;
    // Connected controllers are announced as added devices from here on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine::log("game controllers are not available: %s", SDL_GetError());
    }
}

void DesktopApp::tearDown() {
    if (!m_platform) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // Scenes and their textures go while the GL context is still there.
    director->reset();
    DDNative::reset();
    engine::InputDriver::getInstance()->clear();
    m_application.reset();
    Host::install(nullptr);
    m_platform->setMessageBoxHandler(nullptr);
    engine::Sound::setCurrent(nullptr);
    m_sound.reset();
    engine::Renderer::setCurrent(nullptr);
    m_overlayRenderer.reset();
    m_frameFilter.reset();
    m_overlay.reset();
    for (void* controller : m_controllers) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    }
    m_controllers.clear();
    m_renderer.reset();
    // The window and its GL context stay until the process ends, which follows at once: Mesa
    // keeps a little memory for every context it tears down and unloads its driver with SDL's
    // video, which leak checkers would blame on the game.
    contextsKeptUntilExit().push_back(std::move(m_context));
    m_host.reset();
    m_urlOpener.reset();
    m_notifications.reset();
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        m_sdlStarted = false;
    }
    engine::Platform::setCurrent(nullptr);
    m_platform.reset();
}

void DesktopApp::updateGeometry() {
    const engine::Size window = m_context->windowSize();
    const engine::Size pixels = m_context->drawableSizeInPixels();
    m_platform->setWindowSizeInPixels(pixels);
    m_mapper.setWindowGeometry(window, pixels);
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(m_context->window());
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 &&
        window.width > 0) {
        // The display's figure is per screen coordinate; the game measures in pixels.
        m_platform->setScreenDpi(dpi * pixels.width / window.width);
    } else {
        m_platform->setScreenDpi(DesktopPlatform::kFallbackDpi);
    }
}

void DesktopApp::toggleFullscreen() {
    SDL_Window* window = m_context->window();
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::log("full screen is not available: %s", SDL_GetError());
    }
}

void DesktopApp::openController(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex) == SDL_FALSE) {
        return;
    }
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        engine::log("game controller: %s", SDL_GameControllerName(controller));
        m_controllers.push_back(controller);
    }
}

void DesktopApp::redrawStill() {
    if (m_frameFilter) {
        m_frameFilter->invalidate();
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer& renderer = *m_overlayRenderer;
    renderer.beginFrame(director->getWinSize(), director->getClearColor());
    if (engine::Scene* scene = director->getRunningScene()) {
        scene->visit(renderer, engine::AffineTransform::identity());
    }
    renderer.endFrame();
    m_renderer->present();
}

void DesktopApp::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Closing the window is the player's answer already: no question.
        m_quit = true;
        return;
    case SDL_WINDOWEVENT:
        // Resized, uncovered, restored or moved: what the screen shows may no longer be the
        // last frame presented.
        if (m_frameFilter) {
            m_frameFilter->invalidate();
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            updateGeometry();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && !m_headless &&
                   !engine::Director::getInstance()->isAnimationRunning()) {
            redrawStill();
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        openController(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* controller =
                SDL_GameControllerFromInstanceID(event.cdevice.which)) {
            std::erase(m_controllers, static_cast<void*>(controller));
            SDL_GameControllerClose(controller);
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
            if (event.key.repeat == 0 && !m_headless) {
                toggleFullscreen();
            }
            return;
        }
        break;
    default:
        break;
    }

    // A hidden offscreen window may report itself hidden: a screenshot run never goes to the
    // background.
    if (!m_headless) {
        const AppLifecycle::Change change = m_lifecycle.handleEvent(event, m_application.get());
        if (change == AppLifecycle::Change::EnteredBackground) {
            // Fingers and keys held when the window lost the focus are never released to us.
            m_mapper.releaseAll(m_commands);
            InputMapper::apply(m_commands, *engine::InputDriver::getInstance());
            m_commands.clear();
        }
    }
    handleInput(event);
}

void DesktopApp::handleInput(const SDL_Event& event) {
    if (m_overlay->isModal()) {
        if (m_overlay->handleEvent(event, m_mapper) || !isRelease(event)) {
            return;
        }
    }
    m_mapper.handleEvent(event, m_commands);
    InputMapper::apply(m_commands, *engine::InputDriver::getInstance());
    m_commands.clear();
}

int DesktopApp::run() {
    if (!setUp()) {
        tearDown();
        return kFailure;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::InputDriver* input = engine::InputDriver::getInstance();
    Clock::time_point deadline = Clock::now();
    int frame = 0;
    while (!m_quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handleEvent(event);
        }
        if (m_quit) {
            break;
        }
        if (!m_headless && !director->isAnimationRunning()) {
            // In the background: no frames, but keep answering the window.
            if (SDL_WaitEventTimeout(&event, kBackgroundWaitMilliseconds) != 0) {
                handleEvent(event);
            }
            deadline = Clock::now();
            continue;
        }

        const double interval = director->getAnimationInterval();
        if (const std::optional<double> tilt = m_mapper.stepTilt(interval)) {
            InputMapper::sendTilt(*tilt, *input);
        }
        // Held controls are let go when a dialog opens: the dialog takes the input from here.
        const bool modal = m_overlay->isModal();
        if (modal && !m_wasModal) {
            m_mapper.releaseAll(m_commands);
            InputMapper::apply(m_commands, *input);
            m_commands.clear();
        }
        m_wasModal = modal;
        m_overlay->update(interval);

        if (m_frameFilter) {
            const float pixelsWide = m_platform->windowSizeInPixels().width;
            const float designWide = director->getWinSize().width;
            if (pixelsWide > 0 && designWide > 0) {
                m_frameFilter->setPositionTolerance(kStillFrameTolerancePixels * designWide /
                                                    pixelsWide);
            }
        }
        director->mainLoop(float(interval));
        ++frame;
        // After the game's own start-up, which plans its notifications afresh.
        m_host->deliverDueNotifications(m_platform->now());

        const bool lastFrame = m_options.frames > 0 && frame >= m_options.frames;
        if (lastFrame && m_headless) {
            if (!m_renderer->saveFrame(m_options.screenshotPath)) {
                fail("could not write the screenshot " + m_options.screenshotPath);
            } else {
                engine::log("wrote %s after %d frames", m_options.screenshotPath.c_str(), frame);
            }
        }
        if (!m_frameFilter || m_frameFilter->lastFrameChanged()) {
            m_renderer->present();
        }
        // Looking for controllers asks the system's device manager: not before the first frame.
        startControllers();
        if (lastFrame || director->isEnded()) {
            break;
        }
        if (!m_headless) {
            deadline += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(interval));
            const Clock::time_point now = Clock::now();
            if (now > deadline + kMaxLag) {
                deadline = now; // a slow frame (or a debugger): go on from here
            } else {
                std::this_thread::sleep_until(deadline);
            }
        }
    }
    const bool failed = m_failed;
    tearDown();
    return failed ? kFailure : 0;
}
