#include "support/RunLoop.hpp"

#include "kit/dispatch/MainLoop.hpp"

namespace e2e {

bool runLoopUntil(const std::function<bool()>& done, double limit) {
    auto& loop = kit::MainLoop::main();
    bool held = false;
    kit::TimerId check = 0;
    std::function<void()> poll = [&] {
        check = 0;
        if ((held = done())) {
            loop.quit();
        } else {
            check = loop.asyncAfter(0.005, poll);
        }
    };
    auto guard = loop.asyncAfter(limit, [&] { loop.quit(); });
    loop.post(poll);
    loop.run();
    loop.cancelTimer(guard);
    if (check) loop.cancelTimer(check);
    // A second quit may still be queued; let it run here, not in the next run.
    loop.runUntilIdle();
    return held;
}

void runLoopFor(double seconds) {
    runLoopUntil([] { return false; }, seconds);
}

} // namespace e2e
