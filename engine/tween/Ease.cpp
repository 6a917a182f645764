/*
 * Maps a tween's normalised time to eased progress, using pure functions with no shared state.
 * Evaluate fixes both ends and then picks a formula, calling on the helpers for bounce, elastic
 * and flash curves. In between, back and elastic curves may leave the range 0 to 1. The meaning of
 * overshoot depends on the curve: pull-back strength, elastic amplitude or number of blinks;
 * period matters only to the elastic ones.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine::tween {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of the same steepness, 7.5625 being 2.75 squared, each later one centred on its
// own stretch and raised so that neighbours meet at 1. At t = 2 / 2.75 the second has offset 0.5 /
// 2.75, giving 0.25 + 0.75 = 1.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Elastic wave parameters: amplitude below 1 cannot reach the end values, so it is raised.
void ElasticShape(float& amplitude, float& period, float defaultPeriod, float& shift) {
    // Also keeps the callers from dividing by a zero period.
    if (period <= 0) period = defaultPeriod;
    if (amplitude < 1) {
        amplitude = 1;
        shift = period / 4;
    } else {
        // asin needs an argument of at most 1, which amplitude >= 1 ensures. At exactly 1 this
        // equals period / 4, the same as the other branch.
        shift = period / (2 * kPi) * std::asin(1 / amplitude);
    }
}

// A triangle wave from 0 to 1 that rises `blinks` times and falls back in between.
float FlashWave(float t, float blinks) {
    int n = static_cast<int>(std::lround(blinks));
    if (n < 1) n = 1;
    // An odd count makes the wave finish on a rise, at 1. Two blinks give three segments: at t =
    // 0.4, x is 1.2, so segment 1 is falling and the result is 0.8.
    int segments = 2 * n - 1;
    float x = t * static_cast<float>(segments);
    int k = static_cast<int>(std::floor(x));
    if (k >= segments) return 1;
    float s = x - static_cast<float>(k);
    return k % 2 == 0 ? s : 1 - s;
}
}  // namespace

float Evaluate(Ease ease, float t, float overshoot, float period) {
    // Pins the ends exactly, which some formulas miss: InExpo would give about 0.001 at 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2 * t * t;
            return -2 * t * t + 4 * t - 1;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            // The halves meet at 0.5: 4 * 0.125 on this side, and 0.5 * -1 + 1 on the other, where
            // u is -1.
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo:
            return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20 * t - 10);
            return 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic: {
            float a = overshoot, p = period, s = 0;
            ElasticShape(a, p, 0.3f, s);
            float u = t - 1;
            // The shift s makes a * sin(...) equal -1 at u = 0, so the curve lands on 1 for any
            // amplitude.
            return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p));
        }
        case Ease::OutElastic: {
            float a = overshoot, p = period, s = 0;
            ElasticShape(a, p, 0.3f, s);
            return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
        }
        case Ease::InOutElastic: {
            float a = overshoot, p = period, s = 0;
            ElasticShape(a, p, 0.45f, s);
            float u = 2 * t - 1;
            if (u < 0) return -0.5f * (a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p));
            return a * std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * kPi / p) * 0.5f + 1;
        }
        case Ease::InBack:
            // Negative while t < overshoot / (overshoot + 1). With overshoot 1, t = 0.25 gives
            // 0.0625 * -0.5 = -0.03125.
            return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::InOutBack: {
            // Both halves must use the same s; they then meet at 0.5 whatever its value.
            float s = overshoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InBounce:
            // The bounce run backwards and upside down.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1 - OutBounce(1 - 2 * t));
            return 0.5f * OutBounce(2 * t - 1) + 0.5f;
        case Ease::Flash:
            return FlashWave(t, overshoot);
        case Ease::InFlash:
            // Blends from the straight line to the wave, with t as the wave's weight; OutFlash
            // reverses the weight.
            return t + t * (FlashWave(t, overshoot) - t);
        case Ease::OutFlash:
            return t + (1 - t) * (FlashWave(t, overshoot) - t);
        case Ease::InOutFlash:
            // The weight is 0 at both ends and 1 at t = 0.5, where the result is the pure wave.
            return t + (1 - std::fabs(2 * t - 1)) * (FlashWave(t, overshoot) - t);
    }
    // A value with no case above is treated as linear.
    return t;
}

}  // namespace engine::tween
