#pragma once
// The UI event system: an EventSystem component with an input module that reads the engine's
// pointer (touch 0 / mouse button 0) each frame and sends pointer down, up, click, drag and
// scroll events to the topmost raycast target under it. Canvases are hit by sort order
// (highest first), graphics by reverse draw order; only raycast targets whose rectangle holds
// the point count, inside their masks, outside canvas groups that do not block raycasts. An
// event goes to the first object at or above the target with a handler for it. Without an
// enabled EventSystem nothing is dispatched. World point queries are independent of all this.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {

class EventSystem;

struct RaycastResult {
    Ref<GameObject> gameObject;
    float distance = 0;
    int index = 0;         // 0 is the topmost
    int depth = 0;         // position in draw order
    int sortingOrder = 0;  // of its canvas
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
    EventSystem* eventSystem = nullptr;
    GameObject* selectedObject() const;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position, delta, pressPosition, scrollDelta;
    int clickCount = 0;
    float clickTime = 0;
    Ref<GameObject> pointerEnter, pointerPress, rawPointerPress, lastPress, pointerDrag;
    RaycastResult pointerCurrentRaycast, pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& e) = 0;
};

// Sending events to the handlers of an object (every active, enabled component of the object
// implementing H; each call guarded).
class ExecuteEvents {
public:
    template <class H, class F>
    static bool Execute(GameObject* target, F&& call) {
        if (!target) return false;
        std::vector<std::pair<Ref<Component>, H*>> handlers;
        for (auto& c : target->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && IsLive(c.get())) handlers.emplace_back(c.get(), h);
        for (auto& entry : handlers)
            if (entry.first) Guarded([&] { call(*entry.second); });
        return !handlers.empty();
    }
    template <class H>
    static bool CanHandle(const GameObject* go) {
        if (!go) return false;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && IsLive(c.get())) return true;
        return false;
    }
    // The first object at or above `go` with a handler of H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->parentObject())
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }
    // Sends to the first object at or above `root` with a handler; returns it (or null).
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* root, F&& call) {
        GameObject* target = GetEventHandler<H>(root);
        if (target) Execute<H>(target, std::forward<F>(call));
        return target;
    }

private:
    static bool IsLive(const Component* c);
};

class BaseInputModule : public Component {
public:
    virtual void Process() = 0;
    virtual void DeactivateModule() {}
};

// The pointer module: touch 0 / mouse button 0, and the mouse wheel.
class StandaloneInputModule : public BaseInputModule {
public:
    bool forceModuleActive = false;
    std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";
    std::string submitButton = "Submit", cancelButton = "Cancel";
    float inputActionsPerSecond = 10, repeatDelay = 0.5f;

    void Process() override;
    void DeactivateModule() override;
    const PointerEventData& pointerData() const { return pointer_; }

private:
    void ProcessPress(EventSystem& es, GameObject* over);
    void ProcessRelease(GameObject* over);
    void ProcessMove(EventSystem& es);
    void HandleEnterExit(GameObject* newEnter);
    PointerEventData pointer_;
    bool pressed_ = false;
    Vector2 lastPosition_;
    bool hasLastPosition_ = false;
};

class EventSystem : public Component {
public:
    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;  // screen pixels before a press becomes a drag
    Ref<GameObject> firstSelectedGameObject;

    // The event system that dispatches: the first enabled one.
    static EventSystem* current();
    static void SetCurrent(EventSystem* es);

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);
    bool alreadySelecting() const { return selecting_; }
    // Whether the pointer is over a raycast target of some canvas.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every raycast target under the point, topmost first.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    static std::vector<RaycastResult> RaycastScreenPoint(Vector2 screen);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine::ui
