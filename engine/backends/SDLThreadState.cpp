/*
 * Hands the calling thread's SDL storage back through SDL's own thread-local cleanup.
 */
#include "engine/backends/SDLThreadState.h"

#include <SDL.h>

namespace engine {

void releaseSDLThreadState() {
    SDL_TLSCleanup();
}

} // namespace engine
