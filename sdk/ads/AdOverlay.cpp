/*
 * Draws a banner and a full-screen ad on one canvas that outlives scene changes. Get finds the
 * overlay or creates it, and Build makes both ads once, hidden; showing and hiding afterwards only
 * refills and toggles these objects. While the full-screen ad is up, Update watches for the escape
 * key or a tap on the close box and reports it through onCloseTapped. It does not hide the ad
 * itself, so whoever sets the callback has to call HideFullscreen.
 */
#include "sdk/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/ui/Ui.h"

namespace sdk {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using namespace engine::ui;

namespace {

// With a zero size delta the child fills exactly the area between its anchors, given as fractions
// of the parent. When both anchors are the same point its size is zero until someone sets it, as
// for the banner, the countdown and the close box.
GameObject* Child(const std::string& name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* g = GameObject::Create(name, true);
    g->transform()->SetParent(parent, false);
    RectTransform* rt = g->rectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return g;
}

Image* Fill(GameObject* g, Color c) {
    auto* image = g->AddComponent<Image>();
    image->color = c;
    return image;
}

Text* Label(GameObject* g, const std::string& text, Color c, TextAnchor align,
            FontStyle style = FontStyle::Normal) {
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->color = c;
    t->alignment = align;
    t->fontStyle = style;
    // Labels take no taps, so a touch on the cross or the banner text lands on the graphic behind
    // it.
    t->raycastTarget = false;
    // Best fit picks a size from 8 to 200 for the box, so one label suits any screen; fontSize
    // matches the upper limit.
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 8;
    t->resizeTextMaxSize = 200;
    t->fontSize = 200;
    t->font = Font::Named("Arial.ttf");
    return t;
}

const Color kPaper = Color::Bytes(255, 246, 224);
const Color kInk = Color::Bytes(61, 44, 78);
const Color kBadge = Color::Bytes(255, 210, 63);
const Color kCloseBox = Color::Bytes(45, 36, 56, 230);
}  // namespace

AdOverlay* AdOverlay::Find() {
    // Inactive overlays are searched too, otherwise Get could build a second one. The loop returns
    // the first match.
    for (AdOverlay* o : engine::FindObjectsOfType<AdOverlay>(true))
        return o;
    return nullptr;
}

AdOverlay* AdOverlay::Get() {
    if (AdOverlay* o = Find()) return o;
    GameObject* root = GameObject::Create("AdsCanvas", true);
    // Kept across scene loads, so a later Get finds this overlay with its objects still built.
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = sorting_order;
    // The banner takes the taps that land on it: they reach no button below.
    root->AddComponent<GraphicRaycaster>();
    auto* overlay = root->AddComponent<AdOverlay>();
    // Build must run before the overlay is handed out, since the show methods rely on the objects
    // it stores.
    overlay->Build();
    return overlay;
}

void AdOverlay::Build() {
    engine::Transform* root = gameObject()->transform();

    GameObject* banner = Child("BannerAd", root, {0.5f, 0}, {0.5f, 0});
    Fill(banner, Color::white());
    auto* edge = banner->AddComponent<Outline>();
    edge->effectColor = Color::Bytes(61, 44, 78, 90);
    edge->effectDistance = {1.5f, 1.5f};
    // The badge takes the left 14% of the banner and the text starts at 18%, so they do not
    // overlap at any banner size.
    GameObject* badge = Child("BannerBadge", banner->transform(), {0, 0.15f}, {0.14f, 0.85f});
    Fill(badge, kBadge)->raycastTarget = false;
    Label(Child("Label", badge->transform(), {0, 0}, {1, 1}), "Ad", kInk, TextAnchor::MiddleCenter,
          FontStyle::Bold);
    bannerText_ = Label(Child("BannerText", banner->transform(), {0.18f, 0.1f}, {0.97f, 0.9f}), "", kInk,
                        TextAnchor::MiddleLeft);
    banner->SetActive(false);
    banner_ = banner;

    // Created after the banner, so as a later sibling it is drawn over it.
    GameObject* fs = Child("FullscreenAd", root, {0, 0}, {1, 1});
    Fill(fs, kPaper);  // a raycast target over everything: taps on the ad reach nothing below
    GameObject* picture = Child("AdPicture", fs->transform(), {0.12f, 0.2f}, {0.88f, 0.84f});
    picture_ = Fill(picture, Color::white());
    picture_->preserveAspect = true;
    picture_->raycastTarget = false;
    headline_ = Label(Child("AdHeadline", fs->transform(), {0.1f, 0.075f}, {0.9f, 0.18f}), "", kInk,
                      TextAnchor::MiddleCenter, FontStyle::Bold);
    line_ = Label(Child("AdText", fs->transform(), {0.15f, 0.015f}, {0.85f, 0.075f}), "", kInk,
                  TextAnchor::MiddleCenter);
    GameObject* label = Child("AdLabel", fs->transform(), {0.015f, 0.9f}, {0.085f, 0.975f});
    Fill(label, kBadge)->raycastTarget = false;
    Label(Child("Label", label->transform(), {0, 0}, {1, 1}), "Ad", kInk, TextAnchor::MiddleCenter,
          FontStyle::Bold);
    countdown_ = Label(Child("AdCountdown", fs->transform(), {1, 1}, {1, 1}), "", kInk,
                       TextAnchor::MiddleCenter, FontStyle::Bold);
    GameObject* close = Child("AdCloseBox", fs->transform(), {1, 1}, {1, 1});
    Fill(close, kCloseBox);
    Label(Child("Cross", close->transform(), {0.1f, 0.1f}, {0.9f, 0.9f}), "\u00D7", Color::white(),
          TextAnchor::MiddleCenter, FontStyle::Bold);
    closeBox_ = close;
    fs->SetActive(false);
    fullscreen_ = fs;
}

void AdOverlay::ShowFullscreen(const Fullscreen& ad) {
    if (!fullscreen_) return;
    headline_->text = ad.headline;
    line_->text = ad.text;
    // An empty path means an ad without a picture.
    picture_->sprite = ad.picture.empty() ? nullptr : engine::Resources::Load<engine::Sprite>(ad.picture);
    // An Image without a sprite would show as a plain white block, so it is made fully transparent
    // instead.
    picture_->color = picture_->sprite ? Color::white() : Color(0, 0, 0, 0);
    // A box a grown-up's finger hits: about a tenth of the screen's height, in the corner.
    float side = std::max(48.0f, 0.11f * static_cast<float>(engine::Screen::height()));
    RectTransform* rt = closeBox_->rectTransform();
    rt->SetPivot({1, 1});
    // At a screen height of 1080 the side is 118.8; at 400 it would be 44, so the minimum of 48
    // applies.
    rt->SetSizeDelta({side, side});
    rt->SetAnchoredPosition({-0.02f * side, -0.02f * side});
    // The seconds left, just beside the box.
    RectTransform* ct = countdown_->rectTransform();
    ct->SetPivot({1, 1});
    ct->SetSizeDelta({0.8f * side, 0.8f * side});
    // For a side of 100 the box covers 2 to 102 from the right edge and the countdown 120 to 200,
    // leaving a gap of 18. Both are centred 52 below the top.
    ct->SetAnchoredPosition({-1.2f * side, -0.12f * side});
    // A press begun before this ad appeared must not count towards closing it.
    pressedOnClose_ = false;
    // No clamped second count equals -1, so the update below is sure to write the text, even if
    // the last ad stopped at the same number.
    shownCountdown_ = -1;
    UpdateCountdown(ad.secondsLeft);
    fullscreen_->SetActive(true);
}

void AdOverlay::UpdateCountdown(float secondsLeft) {
    // Rounded up, so 4.2 s shows 5 and 0 appears only when the time is over; negative values also
    // show 0.
    int s = std::max(0, static_cast<int>(std::ceil(secondsLeft)));
    // Called repeatedly with nearly the same time, this rewrites the text only when the whole
    // second changes.
    if (s == shownCountdown_ || !countdown_) return;
    shownCountdown_ = s;
    countdown_->text = std::to_string(s);
}

void AdOverlay::HideFullscreen() {
    if (fullscreen_) fullscreen_->SetActive(false);
    pressedOnClose_ = false;
}

bool AdOverlay::fullscreenShown() const {
    return fullscreen_ && fullscreen_->activeSelf();
}

engine::Rect AdOverlay::CloseBoxRect() const {
    if (!closeBox_) return {};
    // Brings the layout up to date first, so the rectangle is right even just after the box was
    // resized or shown.
    Canvas::ForceUpdateCanvases();
    return ScreenRect(closeBox_->rectTransform());
}

void AdOverlay::ShowBanner(AdPosition pos, Vector2 sizePx, const std::string& text) {
    if (!banner_) return;
    Vector2 a = AdPositionAnchor(pos, {0.5f, 0});  // no place: the default bottom centre
    RectTransform* rt = banner_->rectTransform();
    rt->SetAnchorMin(a);
    rt->SetAnchorMax(a);
    // Using the same point as anchor and pivot puts the banner flush against its edge or corner:
    // with (0.5, 1) its top centre sits on the screen's top centre.
    rt->SetPivot(a);
    rt->SetSizeDelta(sizePx);
    rt->SetAnchoredPosition({0, 0});
    bannerText_->text = text;
    banner_->SetActive(true);
}

void AdOverlay::HideBanner() {
    if (banner_) banner_->SetActive(false);
}

bool AdOverlay::bannerShown() const {
    return banner_ && banner_->activeSelf();
}

engine::Rect AdOverlay::BannerRect() const {
    if (!banner_) return {};
    Canvas::ForceUpdateCanvases();
    return ScreenRect(banner_->rectTransform());
}

void AdOverlay::Update() {
    if (!fullscreenShown()) return;
    // The game reads nothing while the ad is up (captured input); the ad reads the raw state.
    const engine::InputState& in = engine::Engine::Current()->input;
    bool close = in.down[static_cast<size_t>(engine::KeyCode::Escape)];
    engine::Rect box = CloseBoxRect();
    // The press is handled before the release, so a quick tap with both in one frame still closes.
    if (in.mouseDown[0]) pressedOnClose_ = box.Contains(in.mousePosition);
    if (in.mouseUp[0]) {
        // Press and release must both land on the box; sliding onto it or off it before letting go
        // does not close the ad.
        close = close || (pressedOnClose_ && box.Contains(in.mousePosition));
        pressedOnClose_ = false;
    }
    // Called last, so the callback may hide the ad without upsetting the rest of this method. The
    // countdown is not consulted here.
    if (close && onCloseTapped) onCloseTapped();
}

}  // namespace sdk
