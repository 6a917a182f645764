#pragma once
// Easing curves: map a tween's progress t in [0, 1] to the eased progress. Every curve gives
// exactly 0 at t = 0 and exactly 1 at t = 1, so a tween always lands on its end value.
namespace engine::tween {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // Blinks between start and end `overshoot` times (rounded, at least once); the In, Out
    // and InOut forms let the blinks grow in, fade out into a plain line, or swell and fade.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

// Back eases overshoot by `overshoot`; elastic eases use it as amplitude (values below 1 are
// raised to 1) with `period` (0: the curve's usual period).
inline constexpr float kDefaultOvershoot = 1.70158f;

float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

}  // namespace engine::tween
