/*
 * Remembers which thread counts as main and aborts the process when checked code runs elsewhere.
 */
#include "kit/base/MainThread.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kit {

namespace {
// Starts as the thread that runs this static initialiser, until setMainThread() names its caller
// instead.
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
}

void setMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool isMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

void assertMainThread(const char* function, const char* file, int line) {
    if (isMainThread()) return;
    std::fprintf(stderr, "kit: %s (%s:%d) must run on the main thread\n", function, file, line);
    std::abort();
}

} // namespace kit
