#pragma once
// Screen geometry of the game's orthographic camera, and the window-resolution record the
// screenshot tool asks for.
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace framework {

class GetScreen {
public:
    // The main camera; else the first camera named "Main Camera"; else the first camera; else none.
    static engine::Camera* FindCamera();
    // Edges and size of the found camera's view in world units (0 without a camera).
    static float left();
    static float right();
    static float bottom();
    static float top();
    static float width();
    static float height();
    // Corners of a camera's view (its position with z kept at the camera's).
    static engine::Vector3 MinWorld(const engine::Camera* cam);
    static engine::Vector3 MaxWorld(const engine::Camera* cam);
    // Through FindCamera(); without a camera the point comes back unchanged.
    static engine::Vector3 ScreenToWorldPoint(engine::Vector3 point);
    static engine::Vector3 WorldToScreenPoint(engine::Vector3 point);
};

struct ScreenResolution {
    int width = 0, height = 0, scale = 1;

    // "(AxB)" with (width, height) when horizontal, else (height, width).
    std::string ToString(bool isHorizontal) const;
    // Sets the window to that pair; with lock_aspects only when its ratio is within 0.1 of
    // screenAspect (else a warning and false).
    bool SetScreen(float screenAspect, bool isHorizontal, bool lock_aspects) const;
    static void SetScreenResolution(int index) {}
    static int GetResolutionIndex() { return 0; }
};

}  // namespace framework
