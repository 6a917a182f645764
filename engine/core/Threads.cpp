/*
 * Names the calling thread through pthread on Linux; elsewhere the call does nothing.
 */
#include "engine/core/Threads.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace engine {

void NameThisThread(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

}  // namespace engine
