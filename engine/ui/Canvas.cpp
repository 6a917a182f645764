/*
 * Lays out, collects and draws the screen overlay UI, and registers its components with the
 * engine. A frame runs through Draw: UpdateLayout fits root canvases to the screen, Collect walks
 * the canvases in sorting order into a flat back-to-front item list, and each visible item's mesh
 * is moved to screen space and sent to the backend. On the way down the tree, a walk state gathers
 * group alpha, raycast and interaction flags and the clip rectangle. Enabled canvases are kept in
 * the shared UiWorld, which also holds the overlay pass id and the text cache. Collect does no
 * layout of its own, so positions are only current after UpdateLayout.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiState.h"

namespace engine {
using ui::Canvas;
using ui::CanvasScaler;
// The array length is written by hand in each of these tables. A new enumerator needs its own row
// and a higher count; raising the count alone would add a value-initialised entry with an empty
// name.
template <>
struct EnumNames<ui::RenderMode> {
    static constexpr std::array<std::pair<ui::RenderMode, std::string_view>, 3> values{
        {{ui::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
         {ui::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
         {ui::RenderMode::WorldSpace, "WorldSpace"}}};
};
template <>
struct EnumNames<CanvasScaler::ScaleMode> {
    static constexpr std::array<std::pair<CanvasScaler::ScaleMode, std::string_view>, 3> values{
        {{CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
         {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
         {CanvasScaler::ScaleMode::ConstantPhysicalSize, "ConstantPhysicalSize"}}};
};
template <>
struct EnumNames<CanvasScaler::ScreenMatchMode> {
    static constexpr std::array<std::pair<CanvasScaler::ScreenMatchMode, std::string_view>, 3> values{
        {{CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
         {CanvasScaler::ScreenMatchMode::Expand, "Expand"},
         {CanvasScaler::ScreenMatchMode::Shrink, "Shrink"}}};
};
}  // namespace engine

namespace engine::ui {

namespace {
// Stays empty until the first World() call creates the object.
Static<std::shared_ptr<UiWorld>> g_world;

// Looks at the component's own enabled flag, not at whether its object is active. Disabled
// canvases count as absent, which lets the canvases below them become roots.
Canvas* EnabledCanvasOn(const GameObject* g) {
    for (auto* c : g->GetComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}

// An absent `a` means unclipped, so `b` is taken as it is. Rectangles that don't meet give a zero
// size, not an absent value: x 0..100 with 150..200 gives x0 = 150 and width max(0, -50) = 0. Draw
// relies on that difference to skip the item instead of drawing it unclipped.
std::optional<Rect> Intersect(const std::optional<Rect>& a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool interactable = true;
    std::optional<Rect> clip;
};

// Canvas groups and masks of one object change what its own graphics and its children get.
void ApplyGroups(const GameObject* g, WalkState& s) {
    // Groups multiply down the tree: 0.5 inside 0.5 gives 0.25. With ignoreParentGroups the inner
    // group replaces what came from above and gives 0.5. The clip is left alone either way, so
    // such a group can't escape a mask.
    for (auto* grp : g->GetComponents<CanvasGroup>()) {
        if (!grp->enabled()) continue;
        if (grp->ignoreParentGroups) {
            s.alpha = grp->alpha;
            s.blocks = grp->blocksRaycasts;
            s.interactable = grp->interactable;
        } else {
            s.alpha *= grp->alpha;
            s.blocks = s.blocks && grp->blocksRaycasts;
            s.interactable = s.interactable && grp->interactable;
        }
    }
}

// Both mask kinds clip to a rectangle, the screen bounds of the transform; a rotated mask
// therefore clips to its bounding box.
void ApplyMasks(const GameObject* g, WalkState& s) {
    RectTransform* rt = g->rectTransform();
    if (!rt) return;
    for (auto& c : g->components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Mask*>(c.get())) {
            s.clip = Intersect(s.clip, ScreenRect(rt));
        } else if (auto* m = dynamic_cast<RectMask2D*>(c.get())) {
            Rect r = ScreenRect(rt);
            Vector3 s3 = rt->lossyScale();
            // Padding is left, bottom, right, top in canvas units, scaled here to screen units.
            // With x = 100, width = 200, scale 2, left 10 and right 20, the result is x = 120 and
            // width = 200 - 60 = 140.
            r = Rect(r.x + m->padding.x * s3.x, r.y + m->padding.y * s3.y,
                     r.width - (m->padding.x + m->padding.z) * s3.x,
                     r.height - (m->padding.y + m->padding.w) * s3.y);
            s.clip = Intersect(s.clip, r);
        }
    }
}

// Parents come before their children and siblings keep their order, so later items are drawn on
// top. The state is passed by value: what one branch changes never reaches its siblings.
void Visit(const GameObject* g, const Canvas* entry, WalkState s, bool raycastable,
           std::vector<UiDrawItem>& out) {
    if (!g->activeInHierarchy()) return;
    // Collect visits such a canvas as an entry of its own, so walking into it here would list its
    // graphics twice. The test against `entry` keeps the walk from rejecting its own starting
    // point. A nested canvas that doesn't sort on its own is walked like a plain object, and its
    // items belong to `entry`.
    if (Canvas* c = EnabledCanvasOn(g); c && c != entry && c->sortsOnItsOwn()) return;  // drawn on its own
    ApplyGroups(g, s);
    const Mask* mask = g->GetComponent<Mask>();
    bool hidesOwnGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
    for (auto& c : g->components()) {
        if (!c->enabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(c.get())) {
            UiDrawItem item;
            item.graphic = gr;
            item.canvas = const_cast<Canvas*>(entry);
            item.alpha = s.alpha;
            item.clip = s.clip;
            // A hidden mask graphic stays in the list with its raycast flags; only drawing skips
            // it.
            item.visible = !hidesOwnGraphic;
            item.blocksRaycasts = s.blocks;
            item.raycastable = raycastable;
            out.push_back(item);
        } else if (auto* sel = dynamic_cast<Selectable*>(c.get())) {
            // Collecting is not read-only: the group interaction state isn't stored in the items
            // but handed to the selectable here.
            Guarded([&] { sel->UiRefresh(s.interactable); });
        }
    }
    // Must follow the loop above: an object's own graphic isn't clipped by its own mask, only its
    // children are.
    ApplyMasks(g, s);
    for (Transform* child : g->transform()->children())
        Visit(child->gameObject(), entry, s, raycastable, out);
}

bool HasRaycaster(const GameObject* g) {
    for (auto* r : g->GetComponents<GraphicRaycaster>())
        if (r->enabled()) return true;
    return false;
}

// Dead references are removed first because the loop below dereferences each entry. The result is
// a separate vector, so canvases being enabled or disabled while a caller iterates don't disturb
// its loop.
std::vector<Canvas*> LiveCanvases() {
    std::vector<Canvas*> out;
    auto& list = World().canvases;
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    for (auto& c : list)
        if (c->isActiveAndEnabled()) out.push_back(c.get());
    return out;
}
}  // namespace

UiWorld& World() {
    if (!*g_world) *g_world = std::make_shared<UiWorld>();
    return **g_world;
}

// The axis-aligned box around the four world corners; a square of side 100 turned by 45 degrees
// gives about 141 by 141. World units equal screen pixels below a root canvas because UpdateLayout
// places it that way.
Rect ScreenRect(const RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Answers for one object by walking upwards, where ApplyGroups works downwards. A group's own
// interactable flag is tested before ignoreParentGroups, since that flag only cuts off the groups
// above it.
bool GroupsAllowInteraction(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parentObject())
        for (auto* grp : g->GetComponents<CanvasGroup>()) {
            if (!grp->enabled()) continue;
            if (!grp->interactable) return false;
            if (grp->ignoreParentGroups) return true;
        }
    return true;
}

// ---- canvas -------------------------------------------------------------------------

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
        if (EnabledCanvasOn(g)) return false;
    return true;
}

// Doesn't stop at the nearest canvas: the topmost enabled one wins, or this one when there is none
// above.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
        if (Canvas* c = EnabledCanvasOn(g)) root = c;
    return const_cast<Canvas*>(root);
}

void Canvas::ForceUpdateCanvases() {
    UiSystem::UpdateLayout();
}

void Canvas::OnEnable() {
    // The list must hold a canvas once, or it would be laid out and drawn twice.
    auto& list = World().canvases;
    for (auto& c : list)
        if (c.get() == this) return;
    list.push_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(World().canvases, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

// Gives screen pixels per canvas unit; UpdateLayout divides the screen size by it.
float CanvasScaler::ComputeScale(Vector2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of zero or less counts as unknown. At 192 dpi with a default of 96 the scale
            // is 2.
            float d = dpi > 0 ? dpi : fallbackScreenDPI;
            return defaultSpriteDPI > 0 ? d / defaultSpriteDPI : 1.0f;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Guards the divisions and the logarithms below against empty sizes.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // For a reference of 800x600 on a 1600x900 screen, sx = 2 and sy = 1.5. Expand takes 1.5,
    // making the canvas about 1067x600, never smaller than the reference; Shrink takes 2, making
    // it 800x450, never larger.
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space keeps the result symmetric for wider and taller screens.
    float t = Mathf::Clamp01(matchWidthOrHeight);
    // 0 follows the width, 1 the height. With sx = 2, sy = 0.5 and t = 0.5 the logs 1 and -1 meet
    // at 0, giving scale 1; a linear blend would give 1.25.
    return std::pow(2.0f, Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), t));
}

// ---- the system ---------------------------------------------------------------------

void UiSystem::UpdateLayout() {
    Engine* e = Engine::Current();
    if (!e) return;
    Vector2 screen(static_cast<float>(e->screen.width), static_cast<float>(e->screen.height));
    for (Canvas* c : LiveCanvases()) {
        // Nested canvases are not fitted to the screen; they are part of their root's tree.
        if (!c->isRootCanvas()) continue;
        RectTransform* rt = c->gameObject()->rectTransform();
        if (!rt) continue;
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
            // Overwrites the canvas's own factor on every layout, so a value set by hand lasts
            // only without an enabled scaler.
            c->scaleFactor = scaler->ComputeScale(screen, e->screen.dpi);
            c->referencePixelsPerUnit = scaler->referencePixelsPerUnit;
        }
        // The lower bound keeps the division below finite when the factor is zero or negative.
        float s = c->scaleFactor > 1e-4f ? c->scaleFactor : 1e-4f;
        Vector2 size = screen / s;
        rt->SetRootRect(size);
        Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
        // Cancels the parent's scale so that the world scale becomes s: with s = 2 under a parent
        // of 0.5, the local scale is 4. A 1920x1080 screen then has 960x540 units, which cover it
        // exactly.
        Vector3 wantScale(parentScale.x != 0 ? s / parentScale.x : s,
                          parentScale.y != 0 ? s / parentScale.y : s, 1);
        // Here and below, the transform is written only when the value differs, so an unchanged
        // frame leaves it untouched.
        if (!(rt->localScale() == wantScale)) rt->SetLocalScale(wantScale);
        if (!(rt->rotation() == Quaternion::identity())) rt->SetRotation(Quaternion::identity());
        Vector2 pivot = rt->pivot();
        // Puts the lower left corner at the world origin: a pivot of 0.5 on 1920x1080 goes to
        // (960, 540).
        Vector3 wantPos(pivot.x * screen.x, pivot.y * screen.y, 0);
        if (!(rt->position() == wantPos)) rt->SetPosition(wantPos);
        // Comes last because the children are arranged within the root's new size.
        LayoutRebuilder::RebuildTree(c->gameObject());
    }
}

std::vector<Canvas*> UiSystem::SortedCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : LiveCanvases())
        if (c->sortsOnItsOwn()) out.push_back(c);
    // Equal orders fall back to the instance id, because the list order changes whenever a canvas
    // is disabled and enabled again.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

void UiSystem::Collect(std::vector<UiDrawItem>& out) {
    out.clear();
    for (Canvas* c : SortedCanvases()) {
        // Groups and masks above a canvas reach into it.
        WalkState s;
        std::vector<const GameObject*> chain;
        for (GameObject* g = c->gameObject()->parentObject(); g; g = g->parentObject())
            chain.push_back(g);
        // Runs from the topmost ancestor down, since ignoreParentGroups discards what came before.
        // With 0.5 above an ignoring group of 0.8 the result is 0.8; upwards it would be 0.4.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            ApplyGroups(*it, s);
            ApplyMasks(*it, s);
        }
        // A raycaster on the outermost canvas also serves nested canvases; one on a canvas in
        // between does not.
        bool raycastable = HasRaycaster(c->gameObject()) || HasRaycaster(c->rootCanvas()->gameObject());
        Visit(c->gameObject(), c, s, raycastable, out);
    }
}

namespace {
// An effect (shadow, outline) draws the mesh in its own colour; `effectAlpha` false keeps the
// effect's alpha instead of following the graphic's.
void DrawMesh(RenderBackend& backend, const UiMesh& mesh, const Matrix4x4& m, Vector2 offset, Color tint,
              float alpha, const Color* effect, bool effectAlpha, std::vector<Vertex>& scratch) {
    for (const UiBatch& b : mesh.batches) {
        if (b.indices.empty()) continue;
        // Works on a copy because the same mesh is drawn again for each effect offset and then for
        // the graphic itself.
        scratch.assign(b.vertices.begin(), b.vertices.end());
        for (Vertex& v : scratch) {
            // The offset is added before the matrix, so it is in the graphic's local units: 2
            // units at scale 1.5 move the shadow by 3 pixels.
            Vector3 p = m.MultiplyPoint(Vector3(v.position.x + offset.x, v.position.y + offset.y, 0));
            v.position = {p.x, p.y};
            if (effect) {
                // Effect alpha 0.5, vertex 0.8 and tint 0.5 give 0.2 when following the graphic,
                // otherwise 0.5. The group alpha is applied in both cases.
                float a = effectAlpha ? effect->a * v.color.a * tint.a : effect->a;
                v.color = Color(effect->r, effect->g, effect->b, a * alpha);
            } else {
                v.color = v.color * tint;
                v.color.a *= alpha;
            }
        }
        if (b.pixelSnap && !scratch.empty()) {
            // One shift, taken from the first vertex, moves the whole batch: at x = 10.3 every
            // vertex moves by -0.3. Rounding each vertex separately would distort the shape.
            Vector2 d(std::round(scratch[0].position.x) - scratch[0].position.x,
                      std::round(scratch[0].position.y) - scratch[0].position.y);
            for (Vertex& v : scratch)
                v.position += d;
        }
        backend.DrawGeometry(b.texture, scratch.data(), static_cast<int>(scratch.size()), b.indices.data(),
                             static_cast<int>(b.indices.size()));
    }
}
}  // namespace

void UiSystem::Draw(RenderBackend& backend) {
    UpdateLayout();
    std::vector<UiDrawItem> items;
    Collect(items);
    // Mirrors the clip last given to the backend, so it is sent only when it changes. It starts
    // absent, which assumes the backend has no clip set on entry.
    std::optional<Rect> clip;
    bool clipSet = false;
    UiMesh mesh;
    std::vector<Vertex> scratch;
    std::vector<Vector2> offsets;
    for (const UiDrawItem& item : items) {
        if (!item.visible || item.alpha <= 0) continue;
        Graphic* g = item.graphic;
        Color tint = g->rendererColor;
        if (tint.a <= 0) continue;
        if (item.clip.has_value() != clip.has_value() ||
            (item.clip &&
             !(item.clip->position() == clip->position() && item.clip->size() == clip->size()))) {
            clip = item.clip;
            backend.SetClip(clip ? &*clip : nullptr);
            clipSet = clip.has_value();
        }
        // Tested after the backend was told, so that `clip` and the backend still agree for the
        // next item.
        if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
        mesh.Clear();
        Guarded([&] { g->PopulateMesh(mesh); });
        if (mesh.Empty()) continue;
        const Matrix4x4& m = g->transform()->localToWorldMatrix();
        // Effects go first so that they lie beneath the graphic. Each starts from the unmodified
        // mesh, so several effects on one object don't build on each other.
        for (auto* fx : g->GetComponents<Shadow>()) {
            if (!fx->enabled()) continue;
            offsets.clear();
            fx->Offsets(offsets);
            for (Vector2 o : offsets)
                DrawMesh(backend, mesh, m, o, tint, item.alpha, &fx->effectColor, fx->useGraphicAlpha,
                         scratch);
        }
        DrawMesh(backend, mesh, m, {0, 0}, tint, item.alpha, nullptr, false, scratch);
    }
    // Without this the last clip would stay set in the backend after this pass.
    if (clipSet) backend.SetClip(nullptr);
}

// ---- module and registration ----------------------------------------------------------

// Late in the start order: the overlay list belongs to the render module, which must exist first.
void RegisterCanvas() {
    RegisterEngineModule(
        {"ui", 1000,
         [](Engine&) {
             World().overlayPass = Graphics::AddOverlayPass(UiSystem::kOverlayOrder,
                                                            [](RenderBackend& b) { UiSystem::Draw(b); });
         },
         [](Engine&) {
             // An id of 0 means no pass is registered, so the removal is skipped if the start step
             // never ran.
             if (World().overlayPass) Graphics::RemoveOverlayPass(World().overlayPass);
             World().overlayPass = 0;
             World().textCache.clear();  // the textures go while the backend that holds them lives
         }});
    // The field names are separate strings: renaming a member leaves the registered name as it
    // was.
    RegisterComponent<Canvas>("Canvas", [](FieldTable<Canvas>& t) {
        t.Field("renderMode", &Canvas::renderMode)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("sortingLayerName", &Canvas::sortingLayerName)
            .Field("overrideSorting", &Canvas::overrideSorting)
            .Field("pixelPerfect", &Canvas::pixelPerfect)
            .Field("scaleFactor", &Canvas::scaleFactor)
            .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
            .Field("worldCamera", &Canvas::worldCamera)
            .Field("planeDistance", &Canvas::planeDistance);
    });
    RegisterComponent<CanvasScaler>("CanvasScaler", [](FieldTable<CanvasScaler>& t) {
        t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
            .Field("scaleFactor", &CanvasScaler::scaleFactor)
            .Field("referenceResolution", &CanvasScaler::referenceResolution)
            .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
            .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
            .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
            .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI)
            .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
    });
    RegisterComponent<GraphicRaycaster>("GraphicRaycaster", [](FieldTable<GraphicRaycaster>& t) {
        t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    });
    RegisterComponent<CanvasGroup>("CanvasGroup", [](FieldTable<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    });
    RegisterComponent<Mask>("Mask",
                            [](FieldTable<Mask>& t) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); });
    RegisterComponent<RectMask2D>("RectMask2D");
}

}  // namespace engine::ui
