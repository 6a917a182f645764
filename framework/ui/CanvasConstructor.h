#pragma once
// Builds service UI in code: the service canvas and the parts of developer windows.
#include <string>

#include "engine/core/GameObject.h"

namespace framework {

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class CanvasConstructor {
public:
    // A new root object with a canvas in `mode`, a scaler that scales with the screen size
    // (expand) and a UI raycaster. Returns the canvas component.
    static engine::Component* CreateCanvas(const std::string& nameObj, CanvasRenderMode mode,
                                           engine::RectTransform*& rectTransform);
    static void SetSortingOrder(engine::GameObject* canvasObject, int order);
};

}  // namespace framework
