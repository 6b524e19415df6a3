#pragma once
// The main thread is the one that runs the application's event loop. Every main-thread
// object checks it on entry; a call from any other thread stops the process.


namespace kit {

// Records the calling thread as the main thread. The main loop does this when it is
// created; tests that build a fresh loop call it again.
void setMainThread();
bool isMainThread();
// The defaults name the caller (builtins, since clang 14 lacks std::source_location).
void assertMainThread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

} // namespace kit
