#include "kit/base/MainThread.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kit {

namespace {
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
}

void setMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool isMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

void assertMainThread(SourceLocation where) {
    if (isMainThread()) return;
    std::fprintf(stderr, "kit: %s (%s:%u) must run on the main thread\n", where.function_name(),
                 where.file_name(), static_cast<unsigned>(where.line()));
    std::abort();
}

} // namespace kit
