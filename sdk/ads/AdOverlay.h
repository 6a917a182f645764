#pragma once
// What the simulated network draws: one canvas above every other (sort order 32767, above the
// service canvas), kept across scene loads, with the banner strip and the full-screen ad.
// Built in code the first time something is to be shown; sizes are screen pixels.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "sdk/ads/AdsConfig.h"

namespace engine {
class GameObject;
class RectTransform;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace sdk {

class AdOverlay : public engine::Component {
public:
    static constexpr int sorting_order = 32767;

    // The overlay of the current world, made on first use.
    static AdOverlay* Get();
    static AdOverlay* Find();

    struct Fullscreen {
        AdType type = AdType::Interstitial;
        std::string picture, headline, text;
        float secondsLeft = 0;
    };
    void ShowFullscreen(const Fullscreen& ad);
    void UpdateCountdown(float secondsLeft);
    void HideFullscreen();
    bool fullscreenShown() const;
    // The close box in screen pixels (origin bottom-left).
    engine::Rect CloseBoxRect() const;

    void ShowBanner(AdPosition pos, engine::Vector2 sizePx, const std::string& text);
    void HideBanner();
    bool bannerShown() const;
    engine::Rect BannerRect() const;

    // Called with the serial of the ad closed by a tap on its close box or the back key.
    std::function<void()> onCloseTapped;

    void Update() override;

private:
    void Build();
    engine::Ref<engine::GameObject> banner_, fullscreen_, closeBox_;
    engine::Ref<engine::ui::Text> countdown_, headline_, line_, bannerText_;
    engine::Ref<engine::ui::Image> picture_;
    bool pressedOnClose_ = false;
    int shownCountdown_ = -1;
};

}  // namespace sdk
