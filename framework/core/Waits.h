#pragma once
// What tasks wait for among the framework's own events (see Task.h); each goes on inside
// the event's call, as the callbacks these waits replace did.
#include <functional>

#include "engine/core/Math.h"
#include "framework/core/Task.h"

namespace framework {

// Fades the service fade to `alpha` (see ServiceFade::FadeScreen) and waits for the fade's
// end, or for it being cut short by the next fade.
CallbackWait FadeScreenTo(float alpha, float duration, engine::Color color = engine::Color(0, 0, 0, 0));
// Waits until no full-screen ad is visible: at once when none is.
CallbackWait NoFullscreenAd();
// Runs `show` (an ad's show; what it throws is logged) and waits for the ad's report that it
// is no longer visible, which an ad that cannot show also sends.
CallbackWait FullscreenAdClosedAfter(std::function<void()> show);

}  // namespace framework
