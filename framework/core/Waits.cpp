#include "framework/core/Waits.h"

#include "framework/ads/AdsInterop.h"
#include "framework/core/Utils.h"
#include "framework/ui/ServiceFade.h"

namespace framework {

CallbackWait FadeScreenTo(float alpha, float duration, engine::Color color) {
    return WhenCalled([=](std::function<void()> done) {
        ServiceFade::FadeScreen(alpha, duration, std::move(done), color);
    });
}

namespace {
// One subscription to the visibility event that removes itself when the ad has gone.
struct AdSubscription {
    SafeEvent<bool>::Handler handler;
    std::function<void()> done;
};

std::shared_ptr<AdSubscription> Subscribe(std::function<void()> done) {
    auto sub = std::make_shared<AdSubscription>();
    sub->done = std::move(done);
    std::weak_ptr<AdSubscription> weak = sub;
    sub->handler = SafeEvent<bool>::Handler([weak](bool visible) {
        auto s = weak.lock();
        if (!s || visible) return;
        AdsInterop::OnFullscreenAdVisibilityChanged() -= s->handler;
        auto d = std::move(s->done);
        if (d) d();
    });
    AdsInterop::OnFullscreenAdVisibilityChanged() += sub->handler;
    return sub;
}
}  // namespace

CallbackWait NoFullscreenAd() {
    return WhenCalledKeeping([](std::function<void()> done) -> std::shared_ptr<void> {
        auto sub = Subscribe(std::move(done));
        // An ad that failed inside its own show already said it is gone; nothing will say so again.
        if (!AdsInterop::isFullscreenAdVisible()) sub->handler(false);
        return sub;
    });
}

CallbackWait FullscreenAdClosedAfter(std::function<void()> show) {
    return WhenCalledKeeping([show = std::move(show)](std::function<void()> done) -> std::shared_ptr<void> {
        auto sub = Subscribe(std::move(done));
        try {
            if (show) show();
        } catch (const std::exception& e) {
            Utils::LogException(e, "show ads");
        }
        return sub;
    });
}

}  // namespace framework
