#pragma once

#include "engine/backends/GLContext.h"

#include <string>

/// The headless GL ES 2 context for screenshots of a window `width` × `height` pixels, made
/// current. There is one per window shape, kept for the whole run: GL drivers do not always give
/// back everything when a context goes, and one context per shape is all a suite needs. Null
/// (with `error` set) when no context can be made.
engine::GLContext* screenshotContext(int width, int height, std::string& error);
