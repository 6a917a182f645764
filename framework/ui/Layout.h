#pragma once
// Layout components that fit a scene to the screen's shape at start: edge alignment against
// the camera view or the safe area, a UI rectangle kept inside the safe area, the camera's
// aspect table, and the camera pieces the scenes share (bars outside the supported shapes,
// a zoom that keeps the fit).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace framework {

// Pins its object to an edge or the centre of the camera view (world units), or to a share
// of the half-view from the centre (the relative modes).
class Alignment : public engine::Component {
public:
    enum class vAlignment { none = 0, top = 1, center = 2, bottom = 3, centerRelative = 4 };
    enum class hAlignment { none = 0, left = 1, center = 2, right = 3, centerRelative = 4 };

    bool awakeApply = true;
    bool relative = false;
    vAlignment vAlign = vAlignment::none;
    hAlignment hAlign = hAlignment::none;
    float xOffset = 0, yOffset = 0;

    void Awake() override;
    void Start() override;
    // Before the screen has a size there is no view to align to: tried again next frame.
    void SetAlignment();
    static engine::Vector3 CalculatePosition(engine::Vector3 current, const engine::Camera* camera,
                                             hAlignment horizontal, vAlignment vertical, float xOffset,
                                             float yOffset);
    // The offsets that CalculatePosition needs to place `position` with these modes.
    static engine::Vector2 CalculateOffsetForPosition(engine::Vector3 position, const engine::Camera* camera,
                                                      hAlignment horizontal, vAlignment vertical);
    // Keeps the object where it is now as a share of the view: relative offsets, relative modes.
    void GetRelativePosition();
};

// Pins its object to an edge or the centre of the screen's safe area (or of the camera view
// when relativeSafeArea is off).
class SafeAreaAlignment : public engine::Component {
public:
    enum class vAlignment { none = 0, top = 1, center = 2, bottom = 3 };
    enum class hAlignment { none = 0, left = 1, center = 2, right = 3 };

    bool awakeApply = true;
    bool relativeSafeArea = true;
    vAlignment vAlign = vAlignment::none;
    hAlignment hAlign = hAlignment::none;
    float xOffset = 0, yOffset = 0;

    void Awake() override;
    void Start() override;
    void SetAlignment();
    static engine::Vector3 CalculatePosition(engine::Vector3 current, const engine::Camera* camera,
                                             hAlignment horizontal, vAlignment vertical, float xOffset,
                                             float yOffset, bool relativeSafeArea);
};

// Keeps its UI rectangle over exactly the safe area of its full-screen parent.
class SafeAreaContainer : public engine::Component {
public:
    bool ignoreX = false, ignoreY = false;
    engine::Ref<engine::RectTransform> container;
    engine::Rect lastSafeArea;

    void Awake() override;
    void Update() override;
    void Refresh();
    static void Refresh(engine::RectTransform* rect, bool IgnoreX, bool IgnoreY);
    // Before the screen has a size the anchors cannot be known: tried again next frame (with the
    // safe area of then).
    static void Refresh(engine::Rect safeArea, engine::RectTransform* rect, bool IgnoreX, bool IgnoreY);

    static engine::Rect SafeArea();
    // The safe area's corners and centre in world units, through the found camera.
    static engine::Vector3 MinSafeAreaWorld();
    static engine::Vector3 MaxSafeAreaWorld();
    static engine::Vector3 CenterSafeAreaWorld();
    static float left();
    static float bottom();
    static float right();
    static float top();
};

// Widens or narrows the camera's view by a table of screen shapes, once the screen the camera
// draws on has a size; then it removes itself (a 16:9 screen keeps it).
class SmartAspectRatio : public engine::Component {
public:
    struct Aspect {
        int x = 16, y = 9;
        float type = 0;  // 0: as designed; 2: the width of the reference shape; 1: half way
    };
    int defaultAspectX = 16, defaultAspectY = 9;
    std::vector<Aspect> aspects = DefaultAspects();

    static std::vector<Aspect> DefaultAspects();
    static float SizeForAspect(float size, float aspect, float fraction, float defaultAspect);
    void Awake() override;
    void Update() override;
    // True once the camera was fitted (or found to need nothing).
    bool Fit();

private:
    bool done_ = false;
};

// Shows the camera's view only between two shapes: a screen narrower or wider than that gets
// bars, so the view never becomes a sliver of the scene.
class AspectLetterbox : public engine::Component {
public:
    float minAspect = 4.0f / 3.0f;
    float maxAspect = 2.4f;

    void Awake() override;
    void Update() override;
    void Apply();

private:
    int lastW_ = -1, lastH_ = -1;
};

// The camera's orthographic size as designed for the reference shape, times what the screen fit
// made of it: animations and scripts zoom in design sizes and the fit holds.
class CameraZoom : public engine::Component {
public:
    float designSize = 0;  // 0: the camera's size when first asked

    float fitFactor() const { return fitFactor_; }
    float GetDesignSize();
    void SetDesignSize(float size);
    void SetFitFactor(float factor);

private:
    void Apply();
    float fitFactor_ = 1;
};

}  // namespace framework
