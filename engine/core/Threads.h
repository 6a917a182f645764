#pragma once
// Names for the engine's own worker threads.

namespace engine {

// Names the calling thread for profilers and debuggers (at most 15 characters).
void NameThisThread(const char* name);

}  // namespace engine
