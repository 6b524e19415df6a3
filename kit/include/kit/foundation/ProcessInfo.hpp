#pragma once
// Facts about the running process and the platform it runs on.

#include <cstdint>

namespace kit {

class ProcessInfo {
public:
    static std::int32_t processIdentifier();
    // Whether a content filter reports the windows it includes (the platform level that
    // introduced it). Always true on Linux; the simulated desktop can turn it off.
    static bool contentFilterReportsIncludedWindows();
    static void setContentFilterReportsIncludedWindows(bool value);
    // Tests may pretend to be another process.
    static void setProcessIdentifierForTesting(std::int32_t pid);
};

} // namespace kit
