#include "framework/ui/CanvasConstructor.h"

#include "engine/core/Reflection.h"

namespace framework {

engine::Component* CanvasConstructor::CreateCanvas(const std::string& nameObj, CanvasRenderMode mode,
                                                   engine::RectTransform*& rectTransform) {
    engine::GameObject* g = engine::GameObject::Create(nameObj, true);
    rectTransform = g->rectTransform();
    engine::Component* canvas = g->AddComponent("Canvas");
    if (canvas) engine::SetField(canvas, "renderMode", static_cast<int>(mode));
    if (engine::Component* scaler = g->AddComponent("CanvasScaler")) {
        engine::SetField(scaler, "uiScaleMode", "ScaleWithScreenSize");
        engine::SetField(scaler, "screenMatchMode", "Expand");
    }
    g->AddComponent("GraphicRaycaster");
    return canvas;
}

void CanvasConstructor::SetSortingOrder(engine::GameObject* canvasObject, int order) {
    if (!canvasObject) return;
    for (auto& c : canvasObject->components())
        if (c->TypeName() == "Canvas") engine::SetField(c.get(), "sortingOrder", order);
}

}  // namespace framework
