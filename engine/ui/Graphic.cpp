/*
 * Builds the local-space triangles for rectangles and sprites and registers the drawing components
 * with reflection. PopulateMesh takes the rectangle from the RectTransform, derives texture
 * coordinates from the active sprite, and ends in AddQuad or FillRect, both of which append to the
 * mesh through UiMesh::Batch. The sprite's native size, which depends on the root canvas, feeds
 * the layout sizes as well as the border widths of a sliced image, so the two agree on how large a
 * border is. Tint is kept apart in rendererColor and is not written into the vertices here.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

namespace engine {
using ui::Image;
// Pairs each image type with its text name. A new enumerator has no name until it gets an entry
// here, and the array size must grow with it.
template <>
struct EnumNames<Image::Type> {
    static constexpr std::array<std::pair<Image::Type, std::string_view>, 4> values{
        {{Image::Type::Simple, "Simple"},
         {Image::Type::Sliced, "Sliced"},
         {Image::Type::Tiled, "Tiled"},
         {Image::Type::Filled, "Filled"}}};
};
template <>
struct EnumNames<Image::FillMethod> {
    static constexpr std::array<std::pair<Image::FillMethod, std::string_view>, 5> values{
        {{Image::FillMethod::Horizontal, "Horizontal"},
         {Image::FillMethod::Vertical, "Vertical"},
         {Image::FillMethod::Radial90, "Radial90"},
         {Image::FillMethod::Radial180, "Radial180"},
         {Image::FillMethod::Radial360, "Radial360"}}};
};
}  // namespace engine

namespace engine::ui {

// ---- mesh ---------------------------------------------------------------------------

UiBatch& UiMesh::Batch(const Texture2D* texture) {
    // Looks at the last batch alone, which keeps the drawing order: quads with textures A, B, A
    // give three batches, not two. The returned reference points into the vector, so a later call
    // that starts a batch may leave it dangling.
    if (batches.empty() || batches.back().texture != texture) {
        batches.emplace_back();
        batches.back().texture = texture;
    }
    return batches.back();
}

void UiMesh::AddQuad(const Texture2D* texture, Rect p, Rect uv, Color c) {
    // Tested before Batch is called, so an empty quad does not leave an empty batch behind. The
    // nine-slice code relies on this to drop borders of zero width.
    if (p.width <= 0 || p.height <= 0) return;
    UiBatch& b = Batch(texture);
    // Indices count from the start of the batch's own vertices. The second quad in a batch has
    // base 4 and adds 4, 5, 6, 6, 7, 4.
    int base = static_cast<int>(b.vertices.size());
    b.vertices.push_back({{p.xMin(), p.yMin()}, c, {uv.xMin(), uv.yMin()}});
    b.vertices.push_back({{p.xMin(), p.yMax()}, c, {uv.xMin(), uv.yMax()}});
    b.vertices.push_back({{p.xMax(), p.yMax()}, c, {uv.xMax(), uv.yMax()}});
    b.vertices.push_back({{p.xMax(), p.yMin()}, c, {uv.xMax(), uv.yMin()}});
    for (int i : {0, 1, 2, 2, 3, 0})
        b.indices.push_back(base + i);
}

bool UiMesh::Empty() const {
    // Batch can create an entry before it has triangles, so the indices decide, not the number of
    // batches.
    for (auto& b : batches)
        if (!b.indices.empty()) return false;
    return true;
}

// ---- graphic ------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? gameObject()->rectTransform() : nullptr;
}

Canvas* Graphic::canvas() const {
    // The walk starts at the graphic's own object. A disabled canvas is passed over and the search
    // goes on upwards.
    for (GameObject* g = gameObject(); g; g = g->parentObject())
        for (auto* c : g->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

float Graphic::CanvasScale() const {
    Canvas* c = canvas();
    if (!c) return 1.0f;
    float s = c->rootCanvas()->scaleFactor;
    // A zero, tiny or negative scale becomes 1, so the result can be used as a divisor.
    return s > 1e-4f ? s : 1.0f;
}

void Graphic::PopulateMesh(UiMesh& mesh) {
    // The null texture makes this a plain coloured rectangle; the texture coordinates are
    // placeholders for that case.
    if (RectTransform* rt = rectTransform()) mesh.AddQuad(nullptr, rt->rect(), Rect(0, 0, 1, 1), color);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    // UI world space is screen pixels, so the screen point is already a world point. Testing in
    // local space keeps the hit area right for a rotated or scaled rectangle. Points on the border
    // count as hits.
    Vector3 local = rt->InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, 0));
    Rect r = rt->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void Graphic::CrossFadeColor(Color target, float, bool, bool useAlpha) {
    // Without useAlpha the tint keeps its present alpha, so a colour change does not undo an
    // earlier CrossFadeAlpha.
    rendererColor = useAlpha ? target : Color(target.r, target.g, target.b, rendererColor.a);
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) {
    rendererColor.a = alpha;
}

void Outline::Offsets(std::vector<Vector2>& out) const {
    // The four sign combinations of the distance: (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1,
    // 1). Flipping a sign in effectDistance changes the order of the copies but not the set.
    Vector2 d = effectDistance;
    out.push_back({d.x, d.y});
    out.push_back({d.x, -d.y});
    out.push_back({-d.x, d.y});
    out.push_back({-d.x, -d.y});
}

// ---- image --------------------------------------------------------------------------

const Texture2D* Image::mainTexture() const {
    auto& s = activeSprite();
    return s ? s->texture.get() : nullptr;
}

Rect Image::SpriteUv() const {
    auto& s = activeSprite();
    // Without a usable texture size the whole 0 to 1 range is returned, which also avoids dividing
    // by zero below.
    if (!s || !s->texture || s->texture->width() <= 0 || s->texture->height() <= 0) return Rect(0, 0, 1, 1);
    float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
    // Pixels to texture fractions: a sprite 32 wide at x 64 in a texture 128 wide starts at 0.5
    // and spans 0.25.
    return Rect(s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th);
}

Vector2 Image::NativeSize() const {
    auto& s = activeSprite();
    if (!s) return {0, 0};
    Canvas* c = canvas();
    // Size is sprite pixels times reference pixels per unit, divided by the sprite's own and by
    // the multiplier. A 64 pixel sprite at 50 per unit with reference 100 is 128 units wide; a
    // multiplier of 2 brings it back to 64. Values that are not positive are replaced so that the
    // division holds.
    float refPpu = c ? c->rootCanvas()->referencePixelsPerUnit : 100.0f;
    float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100.0f;
    float mul = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
    return Vector2(s->rect.width, s->rect.height) * (refPpu / ppu / mul);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !activeSprite()) return;
    Vector2 n = NativeSize();
    // The anchors are brought to one point first, because the size delta equals the size only when
    // they do not stretch the rectangle.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(n);
}

float Image::LayoutPreferred(int axis) const {
    Vector2 n = NativeSize();
    return axis == 0 ? n.x : n.y;
}

float Image::LayoutMin(int axis) const {
    auto& s = activeSprite();
    // Only a sliced image asks for a minimum, namely room for its borders. The other types may
    // shrink to nothing.
    if (type != Type::Sliced || !s) return 0;
    Vector2 n = NativeSize();
    // k is UI units per sprite pixel. The native size scales both axes by the same factor, so the
    // width ratio serves the vertical borders too. Borders of 10 and 10 pixels with k 2 need 40
    // units.
    float k = s->rect.width > 0 ? n.x / s->rect.width : 1.0f;
    return axis == 0 ? (s->border.x + s->border.z) * k : (s->border.y + s->border.w) * k;
}

void Image::PopulateMesh(UiMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    auto& s = activeSprite();
    const Texture2D* tex = s ? s->texture.get() : nullptr;
    Rect uv = SpriteUv();
    // All sizes must be positive because the ratios below divide by them.
    if (preserveAspect && s && s->rect.width > 0 && s->rect.height > 0 && r.width > 0 && r.height > 0 &&
        (type == Type::Simple || type == Type::Filled)) {
        float ratio = s->rect.width / s->rect.height;
        Vector2 pivot = rt->pivot();
        // The sprite is fitted inside the rectangle and the pivot shares out the space left over.
        // A 2:1 sprite in a 100 by 100 rectangle becomes 50 high; pivot 0.5 moves it up by 25,
        // pivot 0 leaves it at the bottom.
        if (ratio > r.width / r.height) {
            float h = r.width / ratio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            float w = r.height * ratio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    if (type == Type::Filled) {
        FillRect(mesh, tex, r, uv, color, fillMethod, fillOrigin, fillAmount, fillClockwise);
        return;
    }
    bool bordered = s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
    if (type != Type::Sliced || !bordered || !tex) {
        mesh.AddQuad(tex, r, uv, color);
        return;
    }
    // Nine slices: corners keep their size, edges stretch one way, the centre both.
    Vector2 n = NativeSize();
    float k = s->rect.width > 0 ? n.x / s->rect.width : 1.0f;
    float bl = s->border.x * k, bb = s->border.y * k, br = s->border.z * k, bt = s->border.w * k;
    // Borders that do not fit shrink in proportion, or the middle column would get a negative
    // width. Left 30 and right 10 in a width of 20 give a factor of 0.5, so 15 and 5, and AddQuad
    // then drops the empty middle.
    if (bl + br > r.width && bl + br > 0) {
        float f = r.width / (bl + br);
        bl *= f;
        br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float f = r.height / (bb + bt);
        bb *= f;
        bt *= f;
    }
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
    // Texture cuts use the unscaled border pixels, so a shrunken corner shows its whole picture
    // squeezed rather than cropped.
    float us[4] = {uv.xMin(), uv.xMin() + s->border.x / tw, uv.xMax() - s->border.z / tw, uv.xMax()};
    float vs[4] = {uv.yMin(), uv.yMin() + s->border.y / th, uv.yMax() - s->border.w / th, uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Cell 1, 1 is the centre; leaving it out draws just the frame.
            if (i == 1 && j == 1 && !fillCenter) continue;
            mesh.AddQuad(tex, Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]),
                         Rect(us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]), color);
        }
}

namespace {
// Maps a point of r linearly to the matching point of uv. A side of zero length maps to the start
// of uv instead of dividing by zero.
Vector2 UvAt(Vector2 p, Rect r, Rect uv) {
    float tx = r.width > 0 ? (p.x - r.x) / r.width : 0;
    float ty = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + tx * uv.width, uv.y + ty * uv.height};
}

// Where a ray from c (inside or on the edge of r) leaves r.
Vector2 RayToEdge(Vector2 c, float degrees, Rect r) {
    float dx = std::cos(degrees * Mathf::Deg2Rad), dy = std::sin(degrees * Mathf::Deg2Rad);
    float t = Mathf::Infinity;
    // Directions this close to parallel with a side ignore it. The cosine of 90 degrees comes out
    // as a tiny nonzero float, and from a corner lying on the left side that would give a distance
    // of 0 and collapse the ray to its start.
    const float eps = 1e-6f;
    // The nearest of the sides the ray is heading for is where it leaves. From (50, 50) in a 100
    // by 100 rectangle at 0 degrees, the right side gives 50 and the exit is (100, 50).
    if (dx > eps) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -eps) t = std::min(t, (r.xMin() - c.x) / dx);
    if (dy > eps) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -eps) t = std::min(t, (r.yMin() - c.y) / dy);
    if (!std::isfinite(t) || t < 0) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}
}  // namespace

void FillRect(UiMesh& mesh, const Texture2D* tex, Rect r, Rect uv, Color c, Image::FillMethod method,
              int origin, float amount, bool clockwise) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    using M = Image::FillMethod;
    if (method == M::Horizontal || method == M::Vertical) {
        bool h = method == M::Horizontal;
        // Position and texture shrink by the same factor, so the picture is cropped and not
        // squeezed. With width 200, amount 0.25 and origin 1, the quad is 50 wide and ends at the
        // right edge, showing the last quarter of the sprite.
        Rect p = r, q = uv;
        if (h) {
            p.width *= amount;
            q.width *= amount;
            if (origin == 1) {
                p.x = r.xMax() - p.width;
                q.x = uv.xMax() - q.width;
            }
        } else {
            p.height *= amount;
            q.height *= amount;
            if (origin == 1) {
                p.y = r.yMax() - p.height;
                q.y = uv.yMax() - q.height;
            }
        }
        mesh.AddQuad(tex, p, q, c);
        return;
    }
    // A full turn is the plain rectangle. Handling it here also keeps the fan from having its
    // start and end on the same ray.
    if (amount >= 1) {
        mesh.AddQuad(tex, r, uv, c);
        return;
    }
    // A fan from the centre of the turn, through the corners the sweep passes.
    origin = ((origin % 4) + 4) % 4;
    Vector2 centre01;
    float start = 0, sweep = 0;
    if (method == M::Radial360) {
        // Angles are in degrees, counter-clockwise from the right.
        static const float angles[4] = {-90, 0, 90, 180};  // bottom, right, top, left
        centre01 = {0.5f, 0.5f};
        start = angles[origin];
        sweep = 360;
    } else if (method == M::Radial180) {
        static const Vector2 centres[4] = {
            {0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
        // The low end of the half turn that faces into the rectangle: 0 to 180 from the bottom
        // edge, -90 to 90 from the left, and so on. A clockwise fill starts at the high end and
        // runs down, so both directions cover the same half.
        static const float lows[4] = {0, -90, 180, 90};
        centre01 = centres[origin];
        sweep = 180;
        start = clockwise ? lows[origin] + sweep : lows[origin];
    } else {
        static const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // corners from bottom-left
        // Same scheme for quarter turns: the bottom-left corner sees 0 to 90, the top-left -90 to
        // 0.
        static const float lows[4] = {0, -90, 180, 90};
        centre01 = centres[origin];
        sweep = 90;
        start = clockwise ? lows[origin] + sweep : lows[origin];
    }
    float dir = clockwise ? -1.0f : 1.0f;
    float span = sweep * amount;
    Vector2 centre{r.x + centre01.x * r.width, r.y + centre01.y * r.height};
    // On a square, Radial360 from the bottom, clockwise at 0.25, starts at -90 and spans 90. The
    // points are the bottom middle, the bottom-left corner at 45 along, and the left middle, which
    // makes two triangles.
    std::vector<std::pair<float, Vector2>> points;  // distance along the sweep, point
    points.push_back({0, RayToEdge(centre, start, r)});
    Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (Vector2 k : corners) {
        Vector2 d = k - centre;
        // For Radial90 the centre is itself a corner, and a zero vector has no angle.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // How far the sweep has turned when it meets the corner. Clockwise from 90, a corner at 45
        // degrees gives 45. fmod keeps the sign, so negative results are wrapped into 0 to 360.
        float along = std::fmod((a - start) * dir, 360.0f);
        if (along < 0) along += 360.0f;
        // Corners on the first or last ray are left out, since those points are added separately
        // and a repeat would make a triangle with no area.
        if (along > 1e-3f && along < span - 1e-3f) points.push_back({along, k});
    }
    points.push_back({span, RayToEdge(centre, start + dir * span, r)});
    // The corners were visited in a fixed order; the fan needs them in sweep order.
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    UiBatch& b = mesh.Batch(tex);
    int base = static_cast<int>(b.vertices.size());
    b.vertices.push_back({centre, c, UvAt(centre, r, uv)});
    for (auto& [along, p] : points)
        b.vertices.push_back({p, c, UvAt(p, r, uv)});
    // Vertex base is the centre, and each neighbouring pair of points closes one triangle with it.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        b.indices.push_back(base);
        b.indices.push_back(base + 1 + static_cast<int>(i));
        b.indices.push_back(base + 2 + static_cast<int>(i));
    }
}

void RegisterGraphic() {
    RegisterComponent<Graphic>("Graphic", [](FieldTable<Graphic>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    });
    // Only Image's own fields are listed, with Graphic named as the base. overrideSprite is not in
    // the table, so it has to be set from code.
    RegisterComponent<Image, Graphic>("Image", [](FieldTable<Image>& t) {
        // "type" names the component in a scene file, so the image type is "imageType".
        t.Field("sprite", &Image::sprite)
            .Field("imageType", &Image::type)
            .Field("preserveAspect", &Image::preserveAspect)
            .Field("fillCenter", &Image::fillCenter)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillClockwise", &Image::fillClockwise)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    });
    RegisterComponent<Shadow>("Shadow", [](FieldTable<Shadow>& t) {
        t.Field("effectColor", &Shadow::effectColor)
            .Field("effectDistance", &Shadow::effectDistance)
            .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
    });
    RegisterComponent<Outline, Shadow>("Outline");
}

}  // namespace engine::ui
