#pragma once
// Frame time, set by the engine once per frame. Read anywhere on the main thread.

namespace platform {

struct Time {
    static inline float deltaTime = 0;  // scaled by timeScale
    static inline float unscaledDeltaTime = 0;
    static inline float smoothDeltaTime = 0;  // scaled, smoothed over recent frames
    static inline float timeScale = 1;
    static inline float time = 0;  // scaled seconds since start
    static inline float unscaledTime = 0;
    static inline float realtimeSinceStartup = 0;  // the clock's time; simulated under a fixed step
    static inline long frameCount = 0;
    static inline float maximumDeltaTime = 1.0f / 3.0f;  // a long stall counts as at most this
};

// Seconds on the steady clock (any thread): the base of input and audio time stamps.
double SteadySeconds();

// Where the engine takes frame time from.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock started; called once per frame.
    virtual double Now() = 0;
};

// Wall time from a steady clock.
class RealClock : public Clock {
public:
    RealClock();
    double Now() override;

private:
    double start_;
};

// Every call advances by one step: deterministic frames for tests and headless runs.
class FixedStepClock : public Clock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double Now() override { return now_ += step_; }
    double step() const { return step_; }
    void SetStep(double step) { step_ = step; }

private:
    double step_;
    double now_ = 0;
};

}  // namespace platform
