#pragma once
// Canvases: screen-space overlays drawn above the world, by sort order. A root canvas's
// RectTransform covers the screen divided by the scale factor and is placed so that UI world
// space equals screen pixels (origin bottom-left). Inside a canvas, graphics draw in
// hierarchy order; canvas groups multiply their alpha and gate raycasts and interaction;
// masks clip their children to a screen rectangle.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Every render mode draws as a screen overlay; the others exist so scene data can name them.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    // A nested canvas with overrideSorting draws on its own by its sortingOrder.
    bool overrideSorting = false;
    bool pixelPerfect = false;
    float scaleFactor = 1.0f;               // set by a CanvasScaler when there is one
    float referencePixelsPerUnit = 100.0f;  // sprite pixels per UI unit at scale 1
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // A canvas that sorts by itself: a root one, or a nested one with overrideSorting.
    bool sortsOnItsOwn() const { return isRootCanvas() || overrideSorting; }
    // Lays out every canvas now (scalers, root rectangles, layout groups).
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // constant pixel size
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 width, 1 height
    float referencePixelsPerUnit = 100.0f;
    float fallbackScreenDPI = 96.0f, defaultSpriteDPI = 96.0f;

    // The scale factor for a screen of this size.
    float ComputeScale(Vector2 screen, float dpi) const;
};

// Lets the event system hit graphics of its canvas.
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
};

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// One graphic as the canvas pass sees it this frame.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the sorting canvas it draws with
    float alpha = 1.0f;        // product of its canvas groups
    std::optional<Rect> clip;  // screen rectangle of its masks
    bool visible = true;       // false for a mask graphic that is not shown
    bool blocksRaycasts = true;
    bool raycastable = false;  // its canvas has a GraphicRaycaster
};

// The UI of the current world: layout, the draw list, drawing. The module calls Draw from its
// overlay pass; tests and tools may call it with a backend of their own.
class UiSystem {
public:
    // Scalers, root canvas rectangles, layout groups and size fitters of every canvas.
    static void UpdateLayout();
    // Every visible graphic in draw order (lowest canvas first); refreshes selectables.
    static void Collect(std::vector<UiDrawItem>& out);
    // Lays out, collects and draws every active canvas.
    static void Draw(RenderBackend& backend);
    // Sorting canvases in draw order.
    static std::vector<Canvas*> SortedCanvases();
    // The overlay pass order of the UI (above every camera).
    static constexpr int kOverlayOrder = 0;
};

// Screen-space axis-aligned bounds of a rect transform.
Rect ScreenRect(const RectTransform* rt);
// Whether canvas groups above (and on) an object let it be interacted with.
bool GroupsAllowInteraction(const GameObject* go);

}  // namespace engine::ui
