#pragma once
// The small banner is never shown or hidden by game code directly: a banner lifecycle decides
// at every scene change whether the banner belongs on the new scene and where, hides it while
// the screen fades, and yields to every other ordered view and to full-screen ads (it has the
// lowest order of all). BaseBannerLifecycle holds the rules, SmallBannerAdLifecycle drives the
// SDK's banner through the ads manager; the game's own lifecycle lists its scenes.
//
// BannerListener components follow the banner's size and place; BannerPannelCollider puts a
// touch-blocking box over it, so taps on the banner do not reach the world below.
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "framework/ads/AdsManager.h"
#include "framework/core/SafeEvent.h"
#include "framework/ui/OrderedViews.h"
#include "framework/ui/ServiceFade.h"

namespace engine {
class BoxCollider2D;
class Camera;
}  // namespace engine

namespace framework {

class BaseBannerLifecycle : public IFadeCallbackReceiver,
                            public IOrderedView,
                            public std::enable_shared_from_this<BaseBannerLifecycle> {
public:
    int allow_next_show = 0;  // the next refresh only: 1 visible, -1 hidden, 0 by the rules
    AdPosition next_show_pos = AdPosition::Undefined;
    bool visible_now = false;
    bool should_visible = false;

    virtual ~BaseBannerLifecycle() = default;
    // Makes `lifecycle` the ads manager's (the previous one lets go of the fade and the
    // ordered views) and a receiver of the service fade; it refreshes in the next frame.
    static void Link(std::shared_ptr<BaseBannerLifecycle> lifecycle);
    virtual std::string ClassName() const = 0;

    void OverrideSettings(std::optional<bool> visible, AdPosition pos);
    void ResetOverride();
    void RefreshForCurrentScene();
    void Show();
    void Hide();
    bool IsVisible() const { return visible_now; }
    bool IsVisible(const std::string& scene_name);
    AdPosition GetPosition(const std::string& scene_name);
    // Keeps the banner hidden on the active scene, through the refresh at the end of its
    // fade-in, until the next scene.
    void HoldHiddenOnCurrentScene();

    void OnScreenBeganToGetDark() override;
    void OnScreenBecameFullyVisible() override;
    void OnVisibilityChanged(bool visible) override;
    virtual void InternalShow() = 0;
    virtual void InternalHide() = 0;
    virtual bool IsInternalEnabled() = 0;
    virtual bool IsVisibleOnScene(const std::string& scene_name) { return true; }
    virtual int GetVisibleOrder() { return INT_MIN; }
    virtual AdPosition GetPositionOnScene(const std::string& scene_name) { return AdPosition::BottomCenter; }

    // Lifecycles of one class are one view.
    bool EqualsView(const IOrderedView& other) const override { return typeid(*this) == typeid(other); }

private:
    void Unlink();
    void Info(const std::string& message) const;
    int heldHiddenScene_ = 0;  // handle of the scene that asked for no banner
};

class SmallBannerAdLifecycle : public BaseBannerLifecycle {
public:
    std::string ClassName() const override { return "SmallBannerAdLifecycle"; }
    void InternalShow() override;
    void InternalHide() override;
    bool IsInternalEnabled() override;
};

class BannerListener : public engine::Component {
public:
    void UpdateBannerPanel();
    // The banner's size in pixels and its anchor as fractions of the screen (x from the
    // left, y from the bottom); a hidden banner reports (0, 0) at the bottom centre.
    virtual void BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) {}
    static engine::Vector2 GetAnchor(AdPosition pos);
    void OnEnable() override;
    void OnDisable() override;

private:
    SafeEvent<bool>::Handler onEnabled_;
    SafeEvent<>::Handler onChanged_;
};

class BannerPannelCollider : public BannerListener {
public:
    float margin = 0.2f;
    engine::Ref<engine::BoxCollider2D> collider2d;
    engine::Ref<engine::Camera> mainCamera;
    void Awake() override;
    void BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) override;
};

}  // namespace framework
