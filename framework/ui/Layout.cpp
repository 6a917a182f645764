/*
 * Fits scenes and UI to the shape of the screen. The alignment components take the found camera's
 * view, or the safe area inside it, as world corners and move their object to an edge, a centre or
 * a share of the view; while the view has no size they try again next frame. The container turns
 * the safe area into anchor fractions and follows its changes. On the camera, the letterbox sets
 * the viewport, the aspect fit measures that viewport and changes the orthographic size, and the
 * zoom keeps designed size and fit factor apart so that neither overwrites the other.
 */
#include "framework/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"
#include "framework/core/GetScreen.h"
#include "framework/core/NextFrameCall.h"

namespace engine {
template <>
struct EnumNames<framework::Alignment::vAlignment> {
    using V = framework::Alignment::vAlignment;
    static constexpr std::array<std::pair<V, std::string_view>, 5> values{
        {{V::none, "none"},
         {V::top, "top"},
         {V::center, "center"},
         {V::bottom, "bottom"},
         {V::centerRelative, "centerRelative"}}};
};
template <>
struct EnumNames<framework::Alignment::hAlignment> {
    using H = framework::Alignment::hAlignment;
    static constexpr std::array<std::pair<H, std::string_view>, 5> values{
        {{H::none, "none"},
         {H::left, "left"},
         {H::center, "center"},
         {H::right, "right"},
         {H::centerRelative, "centerRelative"}}};
};
template <>
struct EnumNames<framework::SafeAreaAlignment::vAlignment> {
    using V = framework::SafeAreaAlignment::vAlignment;
    static constexpr std::array<std::pair<V, std::string_view>, 4> values{
        {{V::none, "none"}, {V::top, "top"}, {V::center, "center"}, {V::bottom, "bottom"}}};
};
template <>
struct EnumNames<framework::SafeAreaAlignment::hAlignment> {
    using H = framework::SafeAreaAlignment::hAlignment;
    static constexpr std::array<std::pair<H, std::string_view>, 4> values{
        {{H::none, "none"}, {H::left, "left"}, {H::center, "center"}, {H::right, "right"}}};
};
template <>
struct Record<framework::SmartAspectRatio::Aspect> {
    static void Fields(FieldTable<framework::SmartAspectRatio::Aspect>& t) {
        using A = framework::SmartAspectRatio::Aspect;
        t.Field("x", &A::x).Field("y", &A::y).Field("type", &A::type);
    }
};
}  // namespace engine

namespace framework {

using engine::Camera;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

bool ScreenHasSize() {
    return engine::Screen::width() >= 1 && engine::Screen::height() >= 1;
}

// A camera drawing on a screen (or texture) under one pixel has no view to speak of.
bool ViewHasSize(const Camera* cam) {
    Rect px = cam->pixelRect();
    return px.width >= 1 && px.height >= 1;
}

// Queues SetAlignment with the component as the call's owner. SetAlignment measures the view again
// and queues the next try itself, so the attempts go on until the view reaches one pixel each way.
template <class C>
void RetryNextFrame(C* self) {
    NextFrameCall::Add(NextFrameCall::Action::Owned(self, [self] { self->SetAlignment(); }));
}

}  // namespace

// ---- Alignment -----------------------------------------------------------------------

void Alignment::Awake() {
    if (awakeApply) SetAlignment();
}

void Alignment::Start() {
    if (!awakeApply) SetAlignment();
}

// Starts from the object's present position, so z and any axis whose mode is none stay as they
// are. Without a camera it gives up and queues no retry; only a view without a size is tried
// again.
void Alignment::SetAlignment() {
    Camera* cam = GetScreen::FindCamera();
    if (!cam) return;
    if (!ViewHasSize(cam)) {
        RetryNextFrame(this);
        return;
    }
    // The relative flag overrules both chosen modes without changing them, and the offsets are
    // then read as shares of the half-view instead of world units.
    hAlignment h = relative ? hAlignment::centerRelative : hAlign;
    vAlignment v = relative ? vAlignment::centerRelative : vAlign;
    transform()->SetPosition(CalculatePosition(transform()->position(), cam, h, v, xOffset, yOffset));
}

// Treats each axis on its own. Offsets are signed along the axes, so moving inwards from the right
// or top edge takes a negative one: with the right edge at 8, an xOffset of -1 gives x = 7.
Vector3 Alignment::CalculatePosition(Vector3 current, const Camera* camera, hAlignment horizontal,
                                     vAlignment vertical, float xOffset, float yOffset) {
    if (!camera) return current;
    const Vector3 c = camera->transform()->position();
    const Vector3 min = GetScreen::MinWorld(camera), max = GetScreen::MaxWorld(camera);
    Vector3 p = current;
    switch (horizontal) {
        case hAlignment::left:
            p.x = min.x + xOffset;
            break;
        case hAlignment::center:
            p.x = c.x + xOffset;
            break;
        case hAlignment::right:
            p.x = max.x + xOffset;
            break;
        case hAlignment::centerRelative:
            // The offset is a share of the half-width: with the camera at x = 2 and the right edge
            // at 10, 0.5 gives 2 + 8 * 0.5 = 6.
            p.x = c.x + std::fabs(max.x - c.x) * xOffset;
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            p.y = max.y + yOffset;
            break;
        case vAlignment::center:
            p.y = c.y + yOffset;
            break;
        case vAlignment::bottom:
            p.y = min.y + yOffset;
            break;
        case vAlignment::centerRelative:
            p.y = c.y + std::fabs(max.y - c.y) * yOffset;
            break;
        case vAlignment::none:
            break;
    }
    return p;
}

// The inverse of CalculatePosition, case by case: what one adds the other subtracts, so the two
// pairs of switches must change together.
Vector2 Alignment::CalculateOffsetForPosition(Vector3 position, const Camera* camera, hAlignment horizontal,
                                              vAlignment vertical) {
    if (!camera) return {};
    const Vector3 c = camera->transform()->position();
    const Vector3 min = GetScreen::MinWorld(camera), max = GetScreen::MaxWorld(camera);
    // A view with no extent would mean a division by zero; the share is then 0, the centre.
    auto share = [](float d, float half) { return half > 0 ? d / half : 0.0f; };
    Vector2 o;
    switch (horizontal) {
        case hAlignment::left:
            o.x = position.x - min.x;
            break;
        case hAlignment::center:
            o.x = position.x - c.x;
            break;
        case hAlignment::right:
            o.x = position.x - max.x;
            break;
        case hAlignment::centerRelative:
            o.x = share(position.x - c.x, std::fabs(max.x - c.x));
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            o.y = position.y - max.y;
            break;
        case vAlignment::center:
            o.y = position.y - c.y;
            break;
        case vAlignment::bottom:
            o.y = position.y - min.y;
            break;
        case vAlignment::centerRelative:
            o.y = share(position.y - c.y, std::fabs(max.y - c.y));
            break;
        case vAlignment::none:
            break;
    }
    return o;
}

// Rewrites the settings without moving the object. At x = 4, with the camera at 0 and a half-width
// of 8, xOffset becomes 0.5, and a later SetAlignment with a half-width of 10 puts the object at
// 5. Both axes are converted, even one whose mode was none.
void Alignment::GetRelativePosition() {
    Camera* cam = GetScreen::FindCamera();
    if (!cam) return;
    // Offsets of the relative modes, so the object keeps its share of the view on any screen.
    Vector2 o = CalculateOffsetForPosition(transform()->position(), cam, hAlignment::centerRelative,
                                           vAlignment::centerRelative);
    xOffset = o.x;
    yOffset = o.y;
    hAlign = hAlignment::centerRelative;
    vAlign = vAlignment::centerRelative;
}

// ---- SafeAreaAlignment -----------------------------------------------------------------

void SafeAreaAlignment::Awake() {
    if (awakeApply) SetAlignment();
}

void SafeAreaAlignment::Start() {
    if (!awakeApply) SetAlignment();
}

void SafeAreaAlignment::SetAlignment() {
    Camera* cam = GetScreen::FindCamera();
    if (!cam) return;
    if (!ViewHasSize(cam)) {
        RetryNextFrame(this);
        return;
    }
    transform()->SetPosition(
        CalculatePosition(transform()->position(), cam, hAlign, vAlign, xOffset, yOffset, relativeSafeArea));
}

// Chooses a box first, then places the object against it. The box is the camera's whole view
// unless relativeSafeArea is on and the safe area overlaps the viewport.
Vector3 SafeAreaAlignment::CalculatePosition(Vector3 current, const Camera* camera, hAlignment horizontal,
                                             vAlignment vertical, float xOffset, float yOffset,
                                             bool relativeSafeArea) {
    if (!camera) return current;
    Vector3 min = GetScreen::MinWorld(camera), max = GetScreen::MaxWorld(camera);
    Vector3 centre = camera->transform()->position();
    if (relativeSafeArea) {
        // Only the part of the safe area this camera draws on: with bars, an edge of the safe
        // area may lie outside the view.
        Rect a = engine::Screen::safeArea(), vp = camera->pixelRect();
        // The overlap in screen pixels: a safe area from x = 100 to 2300 and a viewport from 200
        // to 2200 give 200 to 2200. Its centre may lie off the camera's position, for instance
        // with a notch on one side.
        float x0 = std::max(a.xMin(), vp.xMin()), y0 = std::max(a.yMin(), vp.yMin());
        float x1 = std::min(a.xMax(), vp.xMax()), y1 = std::min(a.yMax(), vp.yMax());
        if (x1 > x0 && y1 > y0) {
            min = camera->ScreenToWorldPoint({x0, y0, 0});
            max = camera->ScreenToWorldPoint({x1, y1, 0});
            centre = (min + max) * 0.5f;
        }
    }
    Vector3 p = current;
    switch (horizontal) {
        case hAlignment::left:
            p.x = min.x + xOffset;
            break;
        case hAlignment::center:
            p.x = centre.x + xOffset;
            break;
        case hAlignment::right:
            p.x = max.x + xOffset;
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            p.y = max.y + yOffset;
            break;
        case vAlignment::center:
            p.y = centre.y + yOffset;
            break;
        case vAlignment::bottom:
            p.y = min.y + yOffset;
            break;
        case vAlignment::none:
            break;
    }
    return p;
}

// ---- SafeAreaContainer -------------------------------------------------------------------

void SafeAreaContainer::Awake() {
    container = gameObject()->rectTransform();
    if (!container) engine::Debug::LogError("Cannot apply safe area - no RectTransform found on " + name());
    Refresh();
}

void SafeAreaContainer::Update() {
    Refresh();
}

// Called every frame, so it writes anchors only when one of the four numbers has changed. The area
// is stored first: if the screen has no size yet, the retry queued by the static Refresh does the
// work, not the next Update.
void SafeAreaContainer::Refresh() {
    Rect a = SafeArea();
    if (a.x == lastSafeArea.x && a.y == lastSafeArea.y && a.width == lastSafeArea.width &&
        a.height == lastSafeArea.height)
        return;
    lastSafeArea = a;
    Refresh(a, container.get(), ignoreX, ignoreY);
}

void SafeAreaContainer::Refresh(engine::RectTransform* rect, bool IgnoreX, bool IgnoreY) {
    Refresh(SafeArea(), rect, IgnoreX, IgnoreY);
}

// Anchors are fractions, so the pixel area is divided by the screen's size: on a screen 2000 wide,
// an area from x = 100 with width 1800 gives 0.05 and 0.95. An ignored axis gets 0 and 1. This
// fits only a rectangle whose parent covers the screen.
void SafeAreaContainer::Refresh(Rect safeArea, engine::RectTransform* rect, bool IgnoreX, bool IgnoreY) {
    if (!rect) return;
    const float w = static_cast<float>(engine::Screen::width()),
                h = static_cast<float>(engine::Screen::height());
    if (IgnoreX) {
        safeArea.x = 0;
        safeArea.width = w;
    }
    if (IgnoreY) {
        safeArea.y = 0;
        safeArea.height = h;
    }
    if (!ScreenHasSize()) {
        // The area of a screen without a size means nothing: the retry reads the one of then.
        engine::Ref<engine::RectTransform> r(rect);
        // The rectangle may be destroyed before the next frame, so the call holds a Ref and tests
        // it instead of using the raw pointer.
        NextFrameCall::Add(NextFrameCall::Action::Owned(rect, [r, IgnoreX, IgnoreY] {
            if (r) Refresh(r.get(), IgnoreX, IgnoreY);
        }));
        return;
    }
    rect->SetAnchorMin({safeArea.x / w, safeArea.y / h});
    rect->SetAnchorMax({(safeArea.x + safeArea.width) / w, (safeArea.y + safeArea.height) / h});
}

Rect SafeAreaContainer::SafeArea() {
    return engine::Screen::safeArea();
}

Vector3 SafeAreaContainer::MinSafeAreaWorld() {
    Rect a = SafeArea();
    return GetScreen::ScreenToWorldPoint({a.xMin(), a.yMin(), 0});
}
Vector3 SafeAreaContainer::MaxSafeAreaWorld() {
    Rect a = SafeArea();
    return GetScreen::ScreenToWorldPoint({a.xMax(), a.yMax(), 0});
}
Vector3 SafeAreaContainer::CenterSafeAreaWorld() {
    Vector2 c = SafeArea().center();
    return GetScreen::ScreenToWorldPoint({c.x, c.y, 0});
}
float SafeAreaContainer::left() {
    return MinSafeAreaWorld().x;
}
float SafeAreaContainer::bottom() {
    return MinSafeAreaWorld().y;
}
float SafeAreaContainer::right() {
    return MaxSafeAreaWorld().x;
}
float SafeAreaContainer::top() {
    return MaxSafeAreaWorld().y;
}

// ---- SmartAspectRatio ----------------------------------------------------------------------

std::vector<SmartAspectRatio::Aspect> SmartAspectRatio::DefaultAspects() {
    // Fit takes the first row the screen reaches, so the rows must run from the widest shape to
    // the narrowest, here from 13:6 (2.17) down to 4:3 (1.33). The third number is the fraction
    // handed to SizeForAspect; 0 leaves the camera alone.
    return {{13, 6, 1}, {37, 18, 1}, {18, 9, 1}, {16, 9, 0}, {17, 10, 2}, {16, 10, 2}, {3, 2, 1}, {4, 3, 1}};
}

// Blends the reference shape and the actual one into d, then scales by defaultAspect / d. For size
// 5, aspect 1.333 and reference 1.778, fraction 0 keeps 5, fraction 2 gives d = 1.333 and about
// 6.67 (the reference width stays visible), and fraction 1 gives d = 1.556 and about 5.71.
float SmartAspectRatio::SizeForAspect(float size, float aspect, float fraction, float defaultAspect) {
    float d = (defaultAspect - aspect) * (1.0f - fraction * 0.5f) + aspect;
    // A fraction outside the table's 0..2 could turn the view inside out.
    if (!(d > 0) || !std::isfinite(d)) return size;
    return size * defaultAspect / d;
}

void SmartAspectRatio::Awake() {
    done_ = Fit();
}

void SmartAspectRatio::Update() {
    if (!done_) done_ = Fit();
}

namespace {
// Halves go to the even neighbour.
float RoundHalfEven(float v) {
    float lo = std::floor(v), diff = v - lo;
    if (diff > 0.5f) return lo + 1;
    if (diff < 0.5f) return lo;
    return std::fmod(lo, 2.0f) == 0 ? lo : lo + 1;
}
}  // namespace

// True means settled, false makes Update ask again next frame. A missing camera or a reference
// side that is not positive also counts as settled: the component removes itself and the camera
// keeps its size.
bool SmartAspectRatio::Fit() {
    Camera* cam = GetComponent<Camera>();
    if (!cam || defaultAspectX <= 0 || defaultAspectY <= 0) {
        if (!cam) engine::Debug::LogWarning("SmartAspectRatio on " + name() + " has no camera to fit");
        engine::Destroy(this);
        return true;
    }
    // The screen the camera draws on: its viewport (the whole screen unless there are bars).
    // Until it has a size the component waits rather than divide by nothing.
    if (!ViewHasSize(cam)) return false;
    Rect px = cam->pixelRect();
    float r, b;
    // r is the longer side over the shorter, so one table serves landscape and portrait screens.
    // The reference is turned the same way: 9:16 on a portrait screen gives b = 1.78.
    if (px.width > px.height) {
        r = px.width / px.height;
        b = static_cast<float>(defaultAspectX) / static_cast<float>(defaultAspectY);
    } else {
        r = px.height / px.width;
        b = static_cast<float>(defaultAspectY) / static_cast<float>(defaultAspectX);
    }
    if (engine::Mathf::Approximately(r, b)) {
        // The reference shape: nothing to do, and the component stays.
        return true;
    }
    // The screen's ratio is rounded to hundredths but the table's is truncated, so a screen
    // slightly off a listed shape still reaches its row: 850 by 480 is 1.7708, becomes 1.77, and
    // matches 16:9, which is cut to 1.77.
    const float d = RoundHalfEven(r * 100.0f) / 100.0f;
    for (const Aspect& a : aspects) {
        if (a.x <= 0 || a.y <= 0) continue;
        float e = std::trunc(static_cast<float>(a.x) / static_cast<float>(a.y) * 100.0f) / 100.0f;
        // The first row not wider than the screen decides. A ratio of 1.25 reaches none of the
        // default rows, and the size stays as it is.
        if (!(d > e || engine::Mathf::Approximately(d, e))) continue;
        if (a.type != 0) {
            // A CameraZoom rewrites the size from its own numbers, so the fit must go in as its
            // factor. The size read here already contains the present factor, hence the product: 5
            // fitted to 5.71 turns factor 1 into about 1.14.
            float size = cam->orthographicSize;
            float fitted = SizeForAspect(size, cam->aspect(), a.type, b);
            if (auto* zoom = GetComponent<CameraZoom>(); zoom && size > 0)
                zoom->SetFitFactor(zoom->fitFactor() * fitted / size);
            else
                cam->orthographicSize = fitted;
        }
        // A match ends the search even with type 0; otherwise a narrower row further down would
        // match too and change the size.
        break;
    }
    engine::Destroy(this);
    return true;
}

}  // namespace framework

namespace framework {

// ---- AspectLetterbox --------------------------------------------------------------------------

void AspectLetterbox::Awake() {
    Apply();
}

void AspectLetterbox::Update() {
    // Only a new screen size recomputes the bars; after changing minAspect or maxAspect at run
    // time, call Apply.
    if (engine::Screen::width() != lastW_ || engine::Screen::height() != lastH_) Apply();
}

void AspectLetterbox::Apply() {
    Camera* cam = GetComponent<Camera>();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Stored before the early return, so a missing camera or one drawing on a texture is not
    // looked at again every frame.
    lastW_ = w;
    lastH_ = h;
    if (!cam || cam->targetTexture) return;
    Rect r(0, 0, 1, 1);
    if (w >= 1 && h >= 1 && minAspect > 0 && maxAspect >= minAspect) {
        const float ratio = static_cast<float>(w) / static_cast<float>(h);
        // Whole pixels, so the bars' edges stay sharp.
        if (ratio < minAspect) {
            // Too narrow: full width, less height. A 1000 by 1000 screen with a minimum of 4:3
            // gets 750 pixels starting at 125, so y is 0.125 and the height 0.75. The lower bound
            // keeps at least one pixel of view.
            float vh = std::max(1.0f, std::round(static_cast<float>(w) / minAspect));
            r = Rect(0, std::floor((static_cast<float>(h) - vh) * 0.5f) / static_cast<float>(h), 1,
                     vh / static_cast<float>(h));
        } else if (ratio > maxAspect) {
            float vw = std::max(1.0f, std::round(static_cast<float>(h) * maxAspect));
            r = Rect(std::floor((static_cast<float>(w) - vw) * 0.5f) / static_cast<float>(w), 0,
                     vw / static_cast<float>(w), 1);
        }
    }
    cam->rect = r;
}

// ---- CameraZoom ---------------------------------------------------------------------------------

float CameraZoom::GetDesignSize() {
    // Taken from the camera on first need and then kept. The camera's size includes the fit
    // factor, so that is divided out.
    if (designSize <= 0)
        if (Camera* cam = GetComponent<Camera>()) designSize = cam->orthographicSize / fitFactor_;
    return designSize;
}

void CameraZoom::SetDesignSize(float size) {
    // Written as a negated test so that NaN is refused too; a bad value leaves the last good size
    // in force.
    if (!(size > 0) || !std::isfinite(size)) return;
    designSize = size;
    Apply();
}

// Replaces the factor rather than multiplying it; a caller adding to an earlier fit passes the
// product, as SmartAspectRatio does.
void CameraZoom::SetFitFactor(float factor) {
    if (!(factor > 0) || !std::isfinite(factor)) return;
    GetDesignSize();  // the size as designed, before the fit changes the camera
    fitFactor_ = factor;
    Apply();
}

void CameraZoom::Apply() {
    // GetDesignSize also fills designSize, which the assignment then reads, so this call is more
    // than a test.
    if (Camera* cam = GetComponent<Camera>(); cam && GetDesignSize() > 0)
        cam->orthographicSize = designSize * fitFactor_;
}

void RegisterLayout() {
    engine::RegisterComponent<Alignment>("Alignment", [](auto& t) {
        t.Field("awakeApply", &Alignment::awakeApply)
            .Field("relative", &Alignment::relative)
            .Field("vAlign", &Alignment::vAlign)
            .Field("hAlign", &Alignment::hAlign)
            .Field("xOffset", &Alignment::xOffset)
            .Field("yOffset", &Alignment::yOffset)
            .Method("SetAlignment", &Alignment::SetAlignment)
            .Method("GetRelativePosition", &Alignment::GetRelativePosition);
    });
    engine::RegisterComponent<SafeAreaAlignment>("SafeAreaAlignment", [](auto& t) {
        t.Field("awakeApply", &SafeAreaAlignment::awakeApply)
            .Field("relativeSafeArea", &SafeAreaAlignment::relativeSafeArea)
            .Field("vAlign", &SafeAreaAlignment::vAlign)
            .Field("hAlign", &SafeAreaAlignment::hAlign)
            .Field("xOffset", &SafeAreaAlignment::xOffset)
            .Field("yOffset", &SafeAreaAlignment::yOffset)
            .Method("SetAlignment", &SafeAreaAlignment::SetAlignment);
    });
    engine::RegisterComponent<SafeAreaContainer>("SafeAreaContainer", [](auto& t) {
        t.Field("ignoreX", &SafeAreaContainer::ignoreX).Field("ignoreY", &SafeAreaContainer::ignoreY);
    });
    engine::RegisterComponent<SmartAspectRatio>("SmartAspectRatio", [](auto& t) {
        t.Field("defaultAspectX", &SmartAspectRatio::defaultAspectX)
            .Field("defaultAspectY", &SmartAspectRatio::defaultAspectY)
            .Field("aspects", &SmartAspectRatio::aspects);
    });
    engine::RegisterComponent<AspectLetterbox>("AspectLetterbox", [](auto& t) {
        t.Field("minAspect", &AspectLetterbox::minAspect).Field("maxAspect", &AspectLetterbox::maxAspect);
    });
    engine::RegisterComponent<CameraZoom>("CameraZoom",
                                          [](auto& t) { t.Field("designSize", &CameraZoom::designSize); });

    // Camera animations key the design size, so a zoom keeps what the screen fit did.
    engine::AnimatedProperty design;
    // An object without a CameraZoom gets an empty function. The setter holds a Ref because the
    // component may be destroyed while the setter is still kept. Values pass through
    // SetDesignSize, so with a fit factor of 1.14 a key of 4 gives a camera size of 4.56.
    design.bindFloat = [](engine::GameObject* g) -> std::function<void(float)> {
        auto* zoom = g->GetComponent<CameraZoom>();
        if (!zoom) return {};
        engine::Ref<CameraZoom> r(zoom);
        return [r](float v) {
            if (r) r->SetDesignSize(v);
        };
    };
    engine::AnimatedProperties::Register("designSize", design);
}

}  // namespace framework
