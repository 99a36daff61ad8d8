#include "engine/backends/GLContext.h"

#include <SDL.h>
#include <SDL_opengles2.h>

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORAK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELORAK_ADDRESS_SANITIZER 1
#endif

#ifdef VELORAK_ADDRESS_SANITIZER
// Programs that open a GL context load Mesa's driver, whose dynamic thread-local blocks the leak
// checker of this toolchain (GCC 12) misreads at exit: it follows a stale block address, its
// thread-stopping helper crashes and the program ends with status 1 after good work. Not
// tracking dynamic thread-local blocks avoids that; our own thread-locals are in static TLS and
// are still scanned. Options given in ASAN_OPTIONS come on top of these.
extern "C" const char* __asan_default_options();
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

namespace engine {

namespace {

void setError(std::string* error, const std::string& message) {
    if (error != nullptr) {
        *error = message;
    }
}

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "?";
}

} // namespace

std::unique_ptr<GLContext> GLContext::create(const Options& options, std::string* error) {
    // A headless context on a machine that may have a display still goes to the offscreen
    // driver, so CI and a desktop give the same pixels; an explicit SDL_VIDEODRIVER wins.
    const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (options.headless && !videoWasUp && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setError(error, std::string("SDL video could not start: ") + SDL_GetError());
        return nullptr;
    }

    std::unique_ptr<GLContext> context(new GLContext);
    const char* driver = SDL_GetCurrentVideoDriver();
    context->m_videoDriver = driver != nullptr ? driver : "";
    context->m_headless = options.headless || context->m_videoDriver == "offscreen";

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const int width = options.width > 0 ? options.width : 960;
    const int height = options.height > 0 ? options.height : 640;
    context->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (context->m_window == nullptr) {
        setError(error, std::string("window could not open: ") + SDL_GetError());
        return nullptr; // the destructor gives the video subsystem back
    }
    context->m_context = SDL_GL_CreateContext(context->m_window);
    if (context->m_context == nullptr) {
        setError(error, std::string("GL ES 2 context could not be made: ") + SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(context->m_window, context->m_context) != 0) {
        setError(error, std::string("GL context could not be made current: ") + SDL_GetError());
        return nullptr;
    }
    // Late swap tearing where the driver has it, else plain vsync; headless never waits.
    if (!options.headless && options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) {
            SDL_GL_SetSwapInterval(1);
        }
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    context->m_glDescription = glString(GL_VERSION) + " (" + glString(GL_RENDERER) + ")";
    return context;
}

GLContext::~GLContext() {
    if (m_context != nullptr) {
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size GLContext::drawableSizeInPixels() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return {float(width), float(height)};
}

Size GLContext::windowSize() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    return {float(width), float(height)};
}

void GLContext::swapBuffers() {
    SDL_GL_SwapWindow(m_window);
    if (m_headless) {
        // Nothing shows a headless frame, so nothing makes the driver finish it: without this the
        // commands of every frame pile up (about a megabyte each with a software driver) until
        // someone reads pixels back.
        glFinish();
    }
}

bool GLContext::makeCurrent() {
    return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

} // namespace engine
