#pragma once
// Frame time: one snapshot per frame, taken at the start of Engine::Step. Game (scaled) and
// real (unscaled) time; nothing in game logic reads a wall clock.

namespace engine {

struct TimeState {
    double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 1.0f / 60.0f;  // the headless frame time, so fixed steps see every tap
    float maximumDeltaTime = 1.0f / 3.0f;
    long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float s);
    static long long frameCount();
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static const TimeState& State();
};

}  // namespace engine
