#pragma once
// The main thread is the one that runs the application's event loop. Every main-thread
// object checks it on entry; a call from any other thread stops the process.

#include <source_location>

namespace kit {

// Records the calling thread as the main thread. The main loop does this when it is
// created; tests that build a fresh loop call it again.
void setMainThread();
bool isMainThread();
void assertMainThread(std::source_location where = std::source_location::current());

} // namespace kit
