#pragma once
// The monotonic clock that sleeps and delays run on: virtual on the simulated desktop
// (a test moves it), CLOCK_MONOTONIC on the real one. Times are seconds.

namespace kit {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class VirtualClock final : public Clock {
public:
    double now() const override { return now_; }
    void set(double t) { now_ = t; }

private:
    double now_ = 0;
};

class MonotonicClock final : public Clock {
public:
    double now() const override;
};

} // namespace kit
