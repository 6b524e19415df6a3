/*
 * Answers questions about the process from two atomics, so reading and setting them from different
 * threads needs no lock.
 */
#include "kit/foundation/ProcessInfo.hpp"

#include <atomic>
#include <unistd.h>

namespace kit {

namespace {
std::atomic<bool> gReportsIncludedWindows{true};
std::atomic<std::int32_t> gPidOverride{0};
} // namespace

std::int32_t ProcessInfo::processIdentifier() {
    // Zero means no override. Loading once keeps the test and the result on the same value.
    auto o = gPidOverride.load();
    return o != 0 ? o : static_cast<std::int32_t>(::getpid());
}

bool ProcessInfo::contentFilterReportsIncludedWindows() { return gReportsIncludedWindows.load(); }
void ProcessInfo::setContentFilterReportsIncludedWindows(bool value) { gReportsIncludedWindows.store(value); }
void ProcessInfo::setProcessIdentifierForTesting(std::int32_t pid) { gPidOverride.store(pid); }

} // namespace kit
