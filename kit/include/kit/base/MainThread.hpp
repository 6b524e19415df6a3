#pragma once
// The main thread is the one that runs the application's event loop. Every main-thread
// object checks it on entry; a call from any other thread stops the process.

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace kit {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// clang 14 cannot use libstdc++'s std::source_location (the fuzz build); the builtins give
// the same facts.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE()) noexcept {
        SourceLocation where;
        where.file_ = file;
        where.function_ = function;
        where.line_ = line;
        return where;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    unsigned line_ = 0;
};
#endif

// Records the calling thread as the main thread. The main loop does this when it is
// created; tests that build a fresh loop call it again.
void setMainThread();
bool isMainThread();
void assertMainThread(SourceLocation where = SourceLocation::current());

} // namespace kit
