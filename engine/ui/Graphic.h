#pragma once
// Things drawn on a canvas: the Graphic base (colour, raycast target, local mesh in its rect),
// Image (sprite: simple, sliced or filled), and the mesh they hand to the canvas pass.
//
// UI world space is screen pixels (origin bottom-left, y up); a graphic builds its mesh in the
// local space of its RectTransform and the canvas pass transforms it to the screen.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"

namespace engine::ui {

class Canvas;

// Text anchors and child alignments: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// Horizontal (0, 0.5, 1) and vertical-from-the-top (0, 0.5, 1) parts of an anchor.
inline float AnchorColumn(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
inline float AnchorRow(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

// Triangles of one texture (null: plain colour) in a graphic's local space.
struct UiBatch {
    const Texture2D* texture = nullptr;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    bool pixelSnap = false;  // move to whole screen pixels when drawn (crisp text)
};

class UiMesh {
public:
    std::vector<UiBatch> batches;
    UiBatch& Batch(const Texture2D* texture);
    void AddQuad(const Texture2D* texture, Rect position, Rect uv, Color color);
    void Clear() { batches.clear(); }
    bool Empty() const;
};

// Lays out on an axis (0 horizontal, 1 vertical): implemented by images, texts, layout groups
// and LayoutElement. Negative values mean "no opinion".
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float LayoutMin(int axis) const { return 0; }
    virtual float LayoutPreferred(int axis) const { return 0; }
    virtual float LayoutFlexible(int axis) const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

class Graphic : public Component, public IColorable {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above this object.
    Canvas* canvas() const;
    // Drawn texture of the main batch (the sprite's), or null.
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // The mesh in local space, colours from `color`; the canvas multiplies tint and group alpha.
    virtual void PopulateMesh(UiMesh& mesh);
    // Whether a screen point hits this graphic (its rectangle).
    virtual bool Raycast(Vector2 screenPoint) const;

    // The renderer's tint, set by selectable transitions and toggles (multiplies `color`).
    // Cross-fades apply at once: what a child sees on screen is the state its taps act on.
    Color rendererColor = Color::white();
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // Canvas pixels per UI unit (the root canvas's scale factor).
    float CanvasScale() const;
};

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Origins: horizontal left 0 / right 1; vertical bottom 0 / top 1; radial 360 bottom 0,
    // right 1, top 2, left 3; radial 180 bottom 0, left 1, top 2, right 3; radial 90
    // bottom-left 0, top-left 1, top-right 2, bottom-right 3.

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;  // shown instead of sprite when set
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    int fillOrigin = 0;
    float pixelsPerUnitMultiplier = 1.0f;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    const Texture2D* mainTexture() const override;
    void PopulateMesh(UiMesh& mesh) override;
    // The sprite's natural size in UI units.
    void SetNativeSize();
    float LayoutPreferred(int axis) const override;
    float LayoutMin(int axis) const override;

private:
    Rect SpriteUv() const;
    Vector2 NativeSize() const;
};

// Draws its graphic again behind itself, offset, in the effect colour.
class Shadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    virtual void Offsets(std::vector<Vector2>& out) const { out.push_back(effectDistance); }
};
// A shadow in the four diagonal directions.
class Outline : public Shadow {
public:
    void Offsets(std::vector<Vector2>& out) const override;
};

// Builds the filled part of a rectangle as triangles (exposed for the tests).
void FillRect(UiMesh& mesh, const Texture2D* tex, Rect r, Rect uv, Color c, Image::FillMethod method,
              int origin, float amount, bool clockwise);

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::TextAnchor> {
    static constexpr std::array<std::pair<ui::TextAnchor, std::string_view>, 9> values{
        {{ui::TextAnchor::UpperLeft, "UpperLeft"},
         {ui::TextAnchor::UpperCenter, "UpperCenter"},
         {ui::TextAnchor::UpperRight, "UpperRight"},
         {ui::TextAnchor::MiddleLeft, "MiddleLeft"},
         {ui::TextAnchor::MiddleCenter, "MiddleCenter"},
         {ui::TextAnchor::MiddleRight, "MiddleRight"},
         {ui::TextAnchor::LowerLeft, "LowerLeft"},
         {ui::TextAnchor::LowerCenter, "LowerCenter"},
         {ui::TextAnchor::LowerRight, "LowerRight"}}};
};
}  // namespace engine
