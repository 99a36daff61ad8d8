#pragma once

#include "engine/Geometry.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

/// An SDL window with a GL ES 2 context current on the thread that made it. The host asks for a
/// visible, resizable window; tests and `--screenshot` ask for a headless one, which uses SDL's
/// offscreen video driver (an EGL pbuffer) unless SDL_VIDEODRIVER already names a driver. Both
/// kinds draw through the same GL code, so they give the same pixels.
class GLContext {
public:
    /// How to make the window.
    struct Options {
        std::string title = "Velorak"; ///< window title
        int width = 960;               ///< window width in screen coordinates
        int height = 640;              ///< window height in screen coordinates
        bool headless = false;         ///< no visible window (offscreen driver when possible)
        bool resizable = true;         ///< the user may resize a visible window
        bool vsync = true;             ///< wait for the display's refresh when presenting
    };

    /// Opens the window and its context; nullptr (and the reason in `error`) when SDL or the GL
    /// driver cannot give an ES 2 context.
    static std::unique_ptr<GLContext> create(const Options& options, std::string* error = nullptr);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    /// The SDL window (for the host's event handling).
    SDL_Window* window() const { return m_window; }
    /// Size of the drawing surface in pixels (larger than the window size on high-DPI screens).
    Size drawableSizeInPixels() const;
    /// Size of the window in screen coordinates.
    Size windowSize() const;
    /// Shows the finished frame; a headless context waits for the driver to finish it, so no
    /// frame's work is left queued.
    void swapBuffers();
    /// Makes this context current on the calling thread again.
    [[nodiscard]] bool makeCurrent();
    /// True when the window has no visible surface (offscreen driver or hidden window).
    bool isHeadless() const { return m_headless; }
    /// Name of the SDL video driver in use ("x11", "wayland", "offscreen" …).
    const std::string& videoDriver() const { return m_videoDriver; }
    /// GL_VERSION and GL_RENDERER of the context, for logs.
    const std::string& glDescription() const { return m_glDescription; }

private:
    GLContext() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_headless = false;
    std::string m_videoDriver;
    std::string m_glDescription;
};

} // namespace engine
