/*
 * Creates the persistent service object and its canvas on demand and places copied templates under
 * them. gameObject, Instantiate and InstantiateUI each run the matching check first, so callers
 * need no set-up call of their own. The canvas check runs the container check in turn, because the
 * canvas is parented to the container. Both results are held in static references, and a check
 * returns early while its reference is set.
 */
#include "framework/core/ServiceContainer.h"

#include "engine/core/Reflection.h"
#include "framework/ui/CanvasConstructor.h"

namespace framework {

void ServiceContainer::CheckContainer() {
    if (*container_) return;
    engine::GameObject* c = engine::GameObject::Create("ServiceContainer");
    engine::DontDestroyOnLoad(c);
    *container_ = c;
    // The UI input event system lives with the services, so service UI is always reachable.
    engine::GameObject* es = engine::GameObject::Create("EventSystem");
    es->transform()->SetParent(c->transform(), false);
    es->AddComponent("EventSystem");
    if (engine::Component* module = es->AddComponent("StandaloneInputModule"))
        engine::SetField(module, "forceModuleActive", true);
}

void ServiceContainer::CheckCanvas() {
    CheckContainer();
    if (*canvas_) return;
    engine::RectTransform* rt = nullptr;
    CanvasConstructor::CreateCanvas("ServiceCanvas", CanvasRenderMode::ScreenSpaceOverlay, rt);
    // With no canvas made, canvas_ stays unset, so the next call tries again.
    if (!rt) return;
    CanvasConstructor::SetSortingOrder(rt->gameObject(), 32766);
    rt->SetParent((*container_)->transform(), false);
    *canvas_ = rt;
}

engine::GameObject* ServiceContainer::gameObject() {
    CheckContainer();
    return container_->get();
}

engine::GameObject* ServiceContainer::Instantiate(const engine::GameObject* tpl) {
    CheckContainer();
    return engine::Instantiate(tpl, (*container_)->transform(), false);
}

engine::GameObject* ServiceContainer::InstantiateUI(const engine::GameObject* tpl, bool placeFirst) {
    CheckCanvas();
    engine::RectTransform* canvas = canvas_->get();
    // If there is still no canvas, the copy is made with a null parent.
    engine::GameObject* copy = engine::Instantiate(tpl, canvas ? static_cast<engine::Transform*>(canvas) : nullptr, false);
    if (!copy) return nullptr;
    auto* rt = copy->rectTransform();
    auto* trt = tpl->rectTransform();
    // The copy takes the template's anchored position again after parenting; this needs a
    // RectTransform on both.
    if (rt && trt) rt->SetAnchoredPosition(trt->anchoredPosition());
    if (placeFirst) copy->transform()->SetAsFirstSibling();
    return copy;
}

void AgentDestroy(engine::Object* obj, float delay) {
    if (!obj) return;
    // Only the container object itself is refused; its children and components go on to Destroy.
    if (obj == ServiceContainer::container()) {
        engine::Debug::LogError("It is impossible to destroy a service container!");
        return;
    }
    engine::Destroy(obj, delay);
}

}  // namespace framework
