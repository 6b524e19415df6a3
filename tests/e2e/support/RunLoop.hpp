#pragma once
// Runs the kit's real main loop until a condition holds, checking every few milliseconds,
// for at most `limit` seconds. Returns whether the condition held.

#include <functional>

namespace e2e {

bool runLoopUntil(const std::function<bool()>& done, double limit = 10);
// Runs the loop for `seconds` so replies and notifications already under way arrive.
void runLoopFor(double seconds);

} // namespace e2e
