#pragma once
// Small helpers for the engine's own worker threads.

namespace engine {

// Names the calling thread for profilers and debuggers (at most 15 characters).
void NameThisThread(const char* name);
// Lowers the calling thread's priority: for background work that must not slow a frame.
void LowerThisThreadPriority();

}  // namespace engine
