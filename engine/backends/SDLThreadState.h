#pragma once

namespace engine {

/// Frees what SDL keeps for the calling thread (its error text, for one): SDL frees it for its
/// own threads only, so a thread of ours that called into SDL or one of its libraries calls this
/// as it ends. Never on a thread that keeps using SDL (the main thread holds the GL context's
/// state there).
void releaseSDLThreadState();

} // namespace engine
