/*
 * Turns mouse or touch input into pointer, drag, drop, scroll and selection callbacks on UI
 * objects. One event system at a time is current; its Update runs the first enabled input module
 * on its object, which raycasts the pointer position and hands the topmost hit to the press, move
 * and release steps in that order. Those steps share one PointerEventData that lives from frame to
 * frame, so what a press stores decides whether the release becomes a click or a drop. The raycast
 * lays out the canvases itself and needs no event system.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiState.h"

namespace engine::ui {

// Null when the event data was made without an event system, or when nothing is selected.
GameObject* BaseEventData::selectedObject() const {
    return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

// Both the handler search and the dispatch use this test, so a component already marked for
// destruction neither receives an event nor stops the search from moving on to a parent.
bool ExecuteEvents::IsLive(const Component* c) {
    return c->isActiveAndEnabled() && !c->IsDestroyPending();
}

// ---- event system -----------------------------------------------------------------------

EventSystem* EventSystem::current() {
    // A current system keeps its place as long as it is active and enabled, so one chosen through
    // SetCurrent is not displaced by an earlier entry in the list. Only when it drops out is the
    // first enabled one, in enable order, taken and remembered.
    UiWorld& w = World();
    if (w.currentEventSystem && w.currentEventSystem->isActiveAndEnabled()) return w.currentEventSystem.get();
    // Dead references go first, because the loop below dereferences every entry.
    std::erase_if(w.eventSystems, [](const Ref<EventSystem>& e) { return !e; });
    for (auto& e : w.eventSystems)
        if (e->isActiveAndEnabled()) {
            w.currentEventSystem = e;
            return e.get();
        }
    w.currentEventSystem = nullptr;
    return nullptr;
}

void EventSystem::SetCurrent(EventSystem* es) {
    World().currentEventSystem = es;
}

// Enabling again must not add a second entry, and a newcomer takes over only when no active system
// is current.
void EventSystem::OnEnable() {
    UiWorld& w = World();
    if (std::find(w.eventSystems.begin(), w.eventSystems.end(), Ref<EventSystem>(this)) ==
        w.eventSystems.end())
        w.eventSystems.push_back(this);
    if (!w.currentEventSystem || !w.currentEventSystem->isActiveAndEnabled()) w.currentEventSystem = this;
}

void EventSystem::OnDisable() {
    // Modules drop their pointer state here, so a press under way is not resumed when the system
    // is enabled again.
    for (auto* m : GetComponents<BaseInputModule>())
        Guarded([&] { m->DeactivateModule(); });
    UiWorld& w = World();
    std::erase_if(w.eventSystems, [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
    if (w.currentEventSystem.get() == this) w.currentEventSystem = nullptr;
}

void EventSystem::Start() {
    if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.get());
}

void EventSystem::Update() {
    // Systems that are enabled but not current do nothing, so each input is dispatched once.
    if (current() != this) return;
    for (auto* m : GetComponents<BaseInputModule>())
        if (m->enabled()) {
            m->Process();
            return;
        }
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // Handlers run below while the flag is set; a nested selection change from OnSelect or
    // OnDeselect is refused with an error instead of recursing.
    if (selecting_) {
        Debug::LogError("EventSystem: cannot select an object while already selecting one");
        return;
    }
    if (selected_.get() == go) return;
    selecting_ = true;
    BaseEventData d;
    d.eventSystem = this;
    GameObject* old = selected_.get();
    // During OnDeselect the old object still reads as selected; by the time OnSelect runs the new
    // one does. Either may be null, in which case Execute does nothing.
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(d); });
    selected_ = go;
    ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(d); });
    selecting_ = false;
}

std::vector<RaycastResult> EventSystem::RaycastScreenPoint(Vector2 screen) {
    std::vector<RaycastResult> results;
    // Layout runs before collecting so the hit tests use this moment's rectangles, which makes
    // each query cost a full layout and collect.
    UiSystem::UpdateLayout();
    std::vector<UiDrawItem> items;
    UiSystem::Collect(items);
    // Items come in draw order, so walking backwards yields the topmost first. With three items
    // the visits are 2, 1, 0; if all are hit, the first result has index 0 and depth 2.
    for (size_t i = items.size(); i-- > 0;) {
        const UiDrawItem& it = items[i];
        Graphic* g = it.graphic;
        if (!it.raycastable || !it.blocksRaycasts || !g->raycastTarget) continue;
        // Points exactly on the edge of the mask rectangle still count as inside.
        if (it.clip && (screen.x < it.clip->xMin() || screen.x > it.clip->xMax() ||
                        screen.y < it.clip->yMin() || screen.y > it.clip->yMax()))
            continue;
        if (!g->Raycast(screen)) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.index = static_cast<int>(results.size());
        r.depth = static_cast<int>(i);
        r.sortingOrder = it.canvas ? it.canvas->sortingOrder : 0;
        r.screenPosition = screen;
        results.push_back(r);
    }
    return results;
}

// Replaces whatever the vector held; of the event data only the position matters.
void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results = RaycastScreenPoint(data.position);
}

// Ignores the pointer id and tests the live mouse position, not the one stored by a module.
bool EventSystem::IsPointerOverGameObject(int) const {
    return !RaycastScreenPoint(Input::mousePosition()).empty();
}

// ---- the pointer module ---------------------------------------------------------------------

namespace {
// The object itself comes first and its root last.
std::vector<GameObject*> Chain(GameObject* g) {
    std::vector<GameObject*> out;
    for (; g; g = g->parentObject())
        out.push_back(g);
    return out;
}
bool Contains(const std::vector<GameObject*>& v, const GameObject* g) {
    return std::find(v.begin(), v.end(), g) != v.end();
}
}  // namespace

void StandaloneInputModule::HandleEnterExit(GameObject* newEnter) {
    GameObject* old = pointer_.pointerEnter.get();
    // Both being null is not enough to stop: if the entered object was destroyed, its surviving
    // ancestors are still in the hovered list and need their exit event.
    if (old == newEnter && (newEnter || pointer_.hovered.empty())) return;
    std::vector<GameObject*> oldChain;
    for (auto& h : pointer_.hovered)
        if (h) oldChain.push_back(h.get());
    std::vector<GameObject*> newChain = Chain(newEnter);
    // Objects in both chains get neither event, so moving between two children of one panel does
    // not make the panel exit and enter again. Exits run from child to parent, enters from parent
    // to child.
    for (GameObject* g : oldChain)
        if (!Contains(newChain, g))
            ExecuteEvents::Execute<IPointerExitHandler>(
                g, [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
    pointer_.pointerEnter = newEnter;
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!Contains(oldChain, *it))
            ExecuteEvents::Execute<IPointerEnterHandler>(
                *it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
    pointer_.hovered.clear();
    for (GameObject* g : newChain)
        pointer_.hovered.push_back(g);
}

void StandaloneInputModule::ProcessPress(EventSystem& es, GameObject* over) {
    PointerEventData& p = pointer_;
    p.eligibleForClick = true;
    p.delta = {};
    p.dragging = false;
    // Reset on each press before the drag target is told of it, so a handler of
    // OnInitializePotentialDrag can switch the threshold off for this press alone.
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    // A press elsewhere ends the current selection (an input field stops editing).
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != es.currentSelectedGameObject())
        es.SetSelectedGameObject(nullptr);
    HandleEnterExit(over);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // With no pointer-down handler in the chain, the click handler becomes the pressed object, so
    // objects that only handle clicks still work.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    float now = Time::unscaledTime();
    // Counts presses on the same object less than 0.3 s apart in unscaled time. Presses at 1.0,
    // 1.2 and 1.6 s give counts 1, 2 and 1, since the last gap is 0.4 s.
    if (pressed && p.lastPress.get() == pressed && now - p.clickTime < 0.3f)
        ++p.clickCount;
    else
        p.clickCount = 1;
    p.clickTime = now;
    p.pointerPress = pressed;
    p.rawPointerPress = over;
    p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* d = p.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void StandaloneInputModule::ProcessMove(EventSystem& es) {
    PointerEventData& p = pointer_;
    GameObject* drag = p.pointerDrag.get();
    if (!drag) return;
    if (!p.dragging) {
        float t = static_cast<float>(es.pixelDragThreshold);
        // Compares squared lengths to avoid a root. With a threshold of 10, a move of (6, 8) gives
        // 36 + 64 = 100, which reaches 10 * 10 and starts the drag.
        if (!p.useDragThreshold || (p.position - p.pressPosition).sqrMagnitude() >= t * t) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
            p.dragging = true;
        }
    }
    if (p.dragging && p.IsPointerMoving()) {
        // Once a drag begins, the press it started from no longer clicks.
        if (p.pointerPress.get() != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress.get(),
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
            p.eligibleForClick = false;
            p.pointerPress = nullptr;
            p.rawPointerPress = nullptr;
        }
        // Read again because the handlers above may have destroyed the dragged object.
        if ((drag = p.pointerDrag.get()))
            ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p); });
    }
}

void StandaloneInputModule::ProcessRelease(GameObject* over) {
    PointerEventData& p = pointer_;
    ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress.get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    GameObject* pressed = p.pointerPress.get();
    // A click needs the release to resolve to the very object stored at the press. If a child took
    // the pointer-down and only its parent handles clicks, the two differ and no click is sent.
    if (pressed && pressed == upHandler && p.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(pressed,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
    } else if (p.pointerDrag && p.dragging) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(p); });
    }
    p.lastPress = pressed;
    p.eligibleForClick = false;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    // The drop has already been sent, so the drop target hears before the dragged object gets
    // OnEndDrag. A press that never became a drag gets neither.
    if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    p.dragging = false;
    p.pointerDrag = nullptr;
    HandleEnterExit(nullptr);  // a finger leaves when it lifts
}

void StandaloneInputModule::Process() {
    EventSystem* es = GetComponent<EventSystem>();
    if (!es) return;
    PointerEventData& p = pointer_;
    Vector2 pos = Input::mousePosition();
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0),
         held = Input::GetMouseButton(0);
    Vector2 scroll = Input::mouseScrollDelta();
    // The first frame after a reset has a zero delta, not a jump from a stale position.
    if (!hasLastPosition_) lastPosition_ = pos;
    hasLastPosition_ = true;
    p.eventSystem = es;
    p.button = InputButton::Left;
    p.position = pos;
    p.delta = pos - lastPosition_;
    lastPosition_ = pos;
    p.scrollDelta = {};
    // Treated as a release at the current position, so the pressed object still gets its
    // pointer-up.
    bool lost = pressed_ && !held && !up;  // released while this module was not looking
    bool needRaycast = down || up || lost || (pressed_ && p.IsPointerMoving()) || scroll.sqrMagnitude() > 0;
    // Idle frames skip the raycast. Moving without a press also stops here, so enter and exit
    // events occur only while pressed.
    if (!needRaycast) return;
    std::vector<RaycastResult> hits = EventSystem::RaycastScreenPoint(pos);
    p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    // The target may go during a handler; each step reads it again.
    Ref<GameObject> over = p.pointerCurrentRaycast.gameObject;
    if (down) {
        ProcessPress(*es, over.get());
        pressed_ = true;
    } else if (pressed_) {
        if (p.IsPointerMoving()) HandleEnterExit(over.get());
        ProcessMove(*es);
    }
    // Not tied to the branch above, so a press and release within one frame are both handled in
    // this call.
    if (pressed_ && (up || lost)) {
        ProcessRelease(over.get());
        pressed_ = false;
    }
    if (scroll.sqrMagnitude() > 0) {
        p.scrollDelta = scroll;
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over.get(),
                                                        [&](IScrollHandler& h) { h.OnScroll(p); });
    }
}

// Clears the state without calling any handler.
void StandaloneInputModule::DeactivateModule() {
    pointer_ = PointerEventData{};
    pressed_ = false;
    hasLastPosition_ = false;
}

// Binds field names to members for both components; selection and pointer state are left out of
// the tables.
void RegisterEventSystem() {
    RegisterComponent<EventSystem>("EventSystem", [](FieldTable<EventSystem>& t) {
        t.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
            .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
            .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    });
    RegisterComponent<StandaloneInputModule>(
        "StandaloneInputModule", [](FieldTable<StandaloneInputModule>& t) {
            t.Field("forceModuleActive", &StandaloneInputModule::forceModuleActive)
                .Field("horizontalAxis", &StandaloneInputModule::horizontalAxis)
                .Field("verticalAxis", &StandaloneInputModule::verticalAxis)
                .Field("submitButton", &StandaloneInputModule::submitButton)
                .Field("cancelButton", &StandaloneInputModule::cancelButton)
                .Field("inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond)
                .Field("repeatDelay", &StandaloneInputModule::repeatDelay);
        });
}

}  // namespace engine::ui
