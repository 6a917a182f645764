/*
 * Decides per scene whether the small banner shows and where, and keeps banner-dependent layout in
 * step with it. A refresh runs in the frame after linking and again when a fade ends; it settles
 * visibility and position, then either hides the banner or adds the lifecycle as an ordered view.
 * Show therefore records a wish, and the banner is driven when the ordered views answer through
 * OnVisibilityChanged. should_visible holds that wish and visible_now the last state acted on.
 * Listeners work from the ads manager's state and events, not from the lifecycle.
 */
#include "framework/ads/BannerLifecycle.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "framework/core/GetScreen.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {
// While such an object is on the scene, both the refresh and the fade-out return early, before
// touching flags, overrides or the view.
bool SdkBannerObjectInScene() {
    return engine::FindObjectOfType<sdk::BannerAdObject>() != nullptr;
}
}  // namespace

void BaseBannerLifecycle::Info(const std::string& message) const {
    AdsManager::Log(ClassName() + message);
}

void BaseBannerLifecycle::Link(std::shared_ptr<BaseBannerLifecycle> lifecycle) {
    if (!lifecycle) return;
    // Drops a leftover position only; allow_next_show is kept and still counts in the first
    // refresh.
    lifecycle->next_show_pos = AdPosition::Undefined;
    // The old lifecycle must let go before SetLifecycle replaces it, as this raw pointer may not
    // outlive the replacement. Linking the same object again skips the step, so its state is kept.
    if (auto* previous = AdsManager::smallBannerLifecycle(); previous && previous != lifecycle.get())
        previous->Unlink();
    AdsManager::SetLifecycle(lifecycle);
    ServiceFade::AddReceiver(lifecycle.get());
    lifecycle->Info(" with system linked");
    // The queued action holds a weak pointer so that it does not extend the lifecycle's life: if
    // it is gone by the next frame, lock gives null and nothing runs.
    std::weak_ptr<BaseBannerLifecycle> weak = lifecycle;
    NextFrameCall::Add(NextFrameCall::Action([weak] {
        if (auto l = weak.lock()) l->RefreshForCurrentScene();
    }));
}

void BaseBannerLifecycle::Unlink() {
    ServiceFade::RemoveReceiver(this);
    // Nothing may keep pointing at a lifecycle that is about to go.
    if (should_visible) OrderedViewsManager::RemoveView(this);
    // A lifecycle that had not shown the banner does not send a hide when it is replaced.
    if (visible_now) InternalHide();
    should_visible = visible_now = false;
}

void BaseBannerLifecycle::OverrideSettings(std::optional<bool> visible, AdPosition pos) {
    allow_next_show = !visible ? 0 : *visible ? 1 : -1;
    next_show_pos = pos;
    Info(std::string(" Set Behaviour overrides to Visible ") +
         (!visible   ? "undefined"
          : *visible ? "True"
                     : "False") +
         " pos: " + sdk::AdPositionName(pos));
}

void BaseBannerLifecycle::ResetOverride() {
    allow_next_show = 0;
    next_show_pos = AdPosition::Undefined;
    Info(" Reset behaviour overrides");
}

void BaseBannerLifecycle::HoldHiddenOnCurrentScene() {
    heldHiddenScene_ = engine::SceneManager::GetActiveScene().handle();
}

// Overrides last for one decision: the held, hidden and visible paths each reset them. The early
// returns above those paths leave them in place, so an override set while the banner is disabled
// still waits for a later refresh.
void BaseBannerLifecycle::RefreshForCurrentScene() {
    if (SdkBannerObjectInScene()) {
        AdsManager::Log("Refersh banner for current scene not support with BannerAdObject on scene.");
        return;
    }
    if (!IsInternalEnabled()) return;
    if (!Utils::isEditor() && !engine::Application::isMobilePlatform()) {
        Info(" Hidden because current runtime platform not supported!");
        return;
    }
    engine::Scene active = engine::SceneManager::GetActiveScene();
    std::string scene = active.name();
    // Zero means no hold. The hold is matched by scene handle, not name, and survives repeated
    // refreshes of that scene; the first refresh that gets here on another scene clears it.
    if (heldHiddenScene_ != 0 && heldHiddenScene_ == active.handle()) {
        Info(" Hidden by the scene " + scene);
        ResetOverride();
        return;
    }
    heldHiddenScene_ = 0;
    if (!IsVisible(scene)) {
        ResetOverride();
        Hide();
        return;
    }
    // Read before ResetOverride, which would wipe next_show_pos. The manager then gets the
    // position before Show, so a banner granted at once already has its place.
    AdPosition pos = GetPosition(scene);
    Info(" Visible on Scene " + scene + " with position " + sdk::AdPositionName(pos));
    ResetOverride();
    AdsManager::SetBannerPosition(pos);
    Show();
}

// The override is tested first, so a forced show wins even on InitScene, which the ordinary rules
// exclude whatever IsVisibleOnScene says.
bool BaseBannerLifecycle::IsVisible(const std::string& scene) {
    if (allow_next_show > 0) return true;
    if (allow_next_show < 0) {
        Info(" Hidden because the behavior is overridden for the current one shown!");
        return false;
    }
    if (scene != "InitScene" && IsVisibleOnScene(scene)) return true;
    Info(" Hidden because Scene " + scene + " in black list!");
    return false;
}

// A one-time override wins; an empty scene name keeps the manager's present position if there is a
// manager; otherwise the subclass decides.
AdPosition BaseBannerLifecycle::GetPosition(const std::string& scene) {
    if (next_show_pos != AdPosition::Undefined) return next_show_pos;
    if (scene.empty() && AdsManager::current()) return AdsManager::current()->bannerPosition();
    return GetPositionOnScene(scene);
}

void BaseBannerLifecycle::Show() {
    // Set before AddView because OnVisibilityChanged ignores calls while this is false, including
    // one made from inside AddView.
    should_visible = true;
    if (IsInternalEnabled())
        OrderedViewsManager::AddView(this, GetVisibleOrder());
    else
        Info(" Hidden because internal manager is disabled!");
}

void BaseBannerLifecycle::Hide() {
    Info(" Hidden by API");
    // Both flags fall before RemoveView, so a visibility callback caused by the removal is
    // ignored. InternalHide then runs regardless of the earlier state.
    visible_now = false;
    should_visible = false;
    OrderedViewsManager::RemoveView(this);
    InternalHide();
}

void BaseBannerLifecycle::OnScreenBeganToGetDark() {
    if (SdkBannerObjectInScene()) {
        AdsManager::Log("Hide Banner OnScreenBeganToGetDark not support with BannerAdObject on scene.");
        return;
    }
    Hide();
}

void BaseBannerLifecycle::OnScreenBecameFullyVisible() {
    RefreshForCurrentScene();
}

void BaseBannerLifecycle::OnVisibilityChanged(bool visible) {
    // Drops repeats and late calls, so InternalShow and InternalHide run here only on a real
    // change of a wanted banner.
    if (!should_visible || visible == visible_now) return;
    visible_now = visible;
    if (visible) {
        InternalShow();
        return;
    }
    Info(" Hidden because found view with higher order!");
    InternalHide();
}

// ---- the SDK's banner -----------------------------------------------------------------

void SmallBannerAdLifecycle::InternalShow() {
    if (auto m = AdsManager::current())
        m->ShowBanner();
    else
        AdsManager::Log("Show banner failed: Internal manager not initialzied");
}

void SmallBannerAdLifecycle::InternalHide() {
    if (auto m = AdsManager::current()) m->HideBanner();
}

bool SmallBannerAdLifecycle::IsInternalEnabled() {
    BaseBannerLifecycle* registered = AdsManager::smallBannerLifecycle();
    if (!registered) {
        AdsManager::Log("Show banner failed: Banner Lifecycle not found");
        return false;
    }
    // A replaced lifecycle may still be alive and get a queued refresh; this keeps it from driving
    // the banner that now belongs to another.
    if (registered != this) return false;
    if ((AdsInterop::enabledAds() & AdTypeFlags::Small) == AdTypeFlags::None) {
        AdsManager::Log("Show banner failed: Banner manager is disabled");
        return false;
    }
    return true;
}

// ---- listeners ------------------------------------------------------------------------

engine::Vector2 BannerListener::GetAnchor(AdPosition pos) {
    return sdk::AdPositionAnchor(pos, {0, 0});
}

void BannerListener::UpdateBannerPanel() {
    if (AdsManager::GetBannerVisible())
        BannerUpdated(AdsManager::GetBannerSizeInPX(), GetAnchor(AdsManager::GetAdPos()));
    else
        BannerUpdated({0, 0}, GetAnchor(AdPosition::BottomCenter));
}

void BannerListener::OnEnable() {
    // Catches up first, since changes made while the component was disabled reached no handler.
    UpdateBannerPanel();
    // The handlers are made once and reused, so that OnDisable removes the same ones that were
    // added here.
    if (!onChanged_) {
        onEnabled_ = SafeEvent<bool>::Handler::Owned(this, [this](bool) { UpdateBannerPanel(); });
        onChanged_ = SafeEvent<>::Handler::Owned(this, [this] { UpdateBannerPanel(); });
    }
    AdsManager::OnAdsEnabled() += onEnabled_;
    AdsManager::OnBannerHidden() += onChanged_;
    AdsManager::OnBannerShown() += onChanged_;
}

void BannerListener::OnDisable() {
    AdsManager::OnAdsEnabled() -= onEnabled_;
    AdsManager::OnBannerHidden() -= onChanged_;
    AdsManager::OnBannerShown() -= onChanged_;
}

void BannerPannelCollider::Awake() {
    if (!collider2d) collider2d = GetComponent<engine::BoxCollider2D>();
    if (!mainCamera) mainCamera = GetScreen::FindCamera();
}

void BannerPannelCollider::BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) {
    if (!collider2d) return;
    engine::Vector2 worldSize{0, 0}, worldAnchor{0, 0};
    if (mainCamera) {
        // Projecting the screen origin as well and subtracting it turns a pixel size into a world
        // size, free of the camera's own position.
        engine::Vector3 origin = mainCamera->ScreenToWorldPoint({0, 0, 0});
        engine::Vector3 corner = mainCamera->ScreenToWorldPoint({size.x, size.y, 0});
        worldSize = {corner.x - origin.x, corner.y - origin.y};
        engine::Vector3 a =
            mainCamera->ScreenToWorldPoint({anchor.x * static_cast<float>(engine::Screen::width()),
                                            anchor.y * static_cast<float>(engine::Screen::height()), 0});
        worldAnchor = {a.x, a.y};
    }
    // The margin is a share of the height, added to both sides. A banner 4 by 1 in world units
    // with margin 0.2 gives a box of 4.2 by 1.2.
    float grow = worldSize.y * margin;
    collider2d->size = {worldSize.x + grow, worldSize.y + grow};
    // Moves the box inward from the anchored edge. For the 4 by 1 banner, anchor (0.5, 0) gives
    // offset (0, 0.5), so the box rises from the bottom edge; anchor y of 1 gives -0.5, so it
    // hangs from the top.
    collider2d->offset = {worldSize.x / 2 * (1 - 2 * anchor.x), worldSize.y / 2 * (1 - 2 * anchor.y)};
    engine::Vector3 p = transform()->position();
    transform()->SetPosition({worldAnchor.x, worldAnchor.y, p.z});
}

void RegisterBannerLifecycle() {
    engine::RegisterComponent<BannerListener>("BannerListener", [](auto&) {});
    engine::RegisterComponent<BannerPannelCollider>("BannerPannelCollider", [](auto& t) {
        t.Field("margin", &BannerPannelCollider::margin)
            .Field("collider2d", &BannerPannelCollider::collider2d)
            .Field("mainCamera", &BannerPannelCollider::mainCamera);
    });
}

}  // namespace framework
