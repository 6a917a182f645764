/*
 * Turns the first touch, or the left mouse button, into one pointer per frame and passes its
 * phases to the receivers of a scene. Pointer::Primary reads the input and World maps it through
 * the main camera. InputManager::Process builds on both: it looks for an exit object, tells the
 * focused receivers, then the receiver under the pointer, and last updates the delta. TapOnce
 * reads the same pointer but keeps its own frame mark, so it and the manager do not use up each
 * other's press.
 */
#include "game/core/InputManager.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/core/Scenes.h"

namespace game {

using engine::TouchPhase;
using engine::Vector2;

// ---- the primary pointer ------------------------------------------------------------------

Pointer Pointer::Primary() {
    Pointer p;
    if (engine::Input::touchCount() > 0) {
        engine::Touch t = engine::Input::GetTouch(0);
        p.present = true;
        p.phase = t.phase;
        p.screen = t.position;
        return p;
    }
    Vector2 at = engine::Input::mousePosition();
    // The press is tested before the hold because the button also counts as held in the frame it
    // goes down; the other order would report Moved and lose the press.
    if (engine::Input::GetMouseButtonDown(0)) {
        p = {true, TouchPhase::Began, at};
    } else if (engine::Input::GetMouseButtonUp(0)) {
        p = {true, TouchPhase::Ended, at};
    } else if (engine::Input::GetMouseButton(0)) {
        p = {true, TouchPhase::Moved, at};
    }
    return p;
}

Vector2 Pointer::World() const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    engine::Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

bool OncePerFrame::First() {
    long long now = engine::Time::frameCount();
    if (frame_ == now) return false;
    frame_ = now;
    return true;
}

engine::Transform* TapOnce::Take() {
    Pointer p = Pointer::Primary();
    // Down is asked first, so only a press uses up the frame mark. A press that hits nothing uses
    // it up as well.
    if (!p.Down() || !frame_.First()) return nullptr;
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(p.World(), Vector2::zero());
    return hit ? hit.transform.get() : nullptr;
}

// ---- receivers ------------------------------------------------------------------------------

bool InputBase::OnTouchDown(Vector2) {
    return false;
}
bool InputBase::OnTouchUp(Vector2) {
    return false;
}
bool InputBase::OnTouchMove(Vector2) {
    return false;
}
bool InputBase::OnTouchExit(Vector2) {
    return false;
}

// ---- the manager ------------------------------------------------------------------------------

void InputManager::Awake() {
    *Instance = this;
}

void InputManager::Init() {
    focused.clear();
    touchPosition = prevTouchPosition = deltaPosition = Vector2::zero();
    lockTouchListener = false;
}

void InputManager::Release() {
    focused.clear();
    lockTouchListener = false;
}

void InputManager::SetFocus(InputBase* _focus) {
    // The receiver's own focus flag is not touched here, and Touch skips a listed receiver whose
    // flag is false. A receiver added twice is told twice.
    focused.emplace_back(_focus);
}

void InputManager::RemoveFocus(InputBase* _focus) {
    auto it = std::find_if(focused.begin(), focused.end(),
                           [_focus](const engine::Ref<InputBase>& r) { return r.get() == _focus; });
    // Takes out one entry, the first match; an unknown receiver leaves the list as it is.
    if (it != focused.end()) focused.erase(it);
}

void InputManager::Process() {
    if (!frame_.First()) return;
    prevTouchPosition = touchPosition;
    Pointer p = Pointer::Primary();
    // Without a pointer this is just the mapped screen origin, so each later use of it stands
    // behind Down or present.
    Vector2 world = p.World();

    // An "exit" object goes back to the menu through the scene loader (3D colliders do not
    // exist here, so the point query stands in for the camera ray).
    if (p.Down()) {
        engine::RaycastHit2D hit =
            engine::Physics2D::Raycast(world, Vector2::zero(), 500.0f, engine::Physics2D::AllLayers);
        if (hit && hit.collider->gameObject()->CompareTag("exit") &&
            !framework::SceneLoaderBase::IsLoadingLevel())
            SceneLoader::SwitchToScene(Scenes::MainMenu, -1);
    }
    // The lock comes after the exit check, so a locked scene can still be left; receivers and
    // positions are not updated.
    if (lockTouchListener) return;

    if (p.present && p.phase != TouchPhase::Began) {
        // A snapshot: a receiver may change the list while it is told.
        std::vector<engine::Ref<InputBase>> receivers = focused;
        // The receiver focused last is told first. Began does not go through this list, so focused
        // receivers hear of a touch from its second phase on.
        for (auto it = receivers.rbegin(); it != receivers.rend(); ++it)
            Touch(it->get(), p.phase, world, true);
    }
    if (p.present) {
        engine::RaycastHit2D hit = engine::Physics2D::Raycast(world, Vector2::zero(), 20.0f, touchInputMask);
        if (hit)
            if (auto* input = hit.collider->gameObject()->GetComponent<InputBase>())
                Touch(input, p.phase, hit.point, false);
        touchPosition = world;
        // A new press starts with a zero delta. With the last touch left at (0, 0) and a press at
        // (3, 1), the delta would otherwise be a jump of (3, 1).
        if (p.phase == TouchPhase::Began) prevTouchPosition = touchPosition;
    }
    deltaPosition = touchPosition - prevTouchPosition;
}

bool InputManager::Touch(InputBase* input, TouchPhase phase, Vector2 point, bool focus) {
    // The focus test keeps the two routes apart: a focused receiver under the finger is told
    // through the list and refused here on the hit route.
    if (!input || input->focus != focus) return false;
    switch (phase) {
        case TouchPhase::Began:
            return input->OnTouchDown(point);
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            return input->OnTouchMove(point);
        case TouchPhase::Ended:
            return input->OnTouchUp(point);
        case TouchPhase::Canceled:
            return input->OnTouchExit(point);
    }
    return false;
}

void RegisterInputManager() {
    engine::RegisterComponent<InputBase>(
        "InputBase", [](engine::FieldTable<InputBase>& t) { t.Field("focus", &InputBase::focus); });
    engine::RegisterComponent<BaseController>("BaseController", [](engine::FieldTable<BaseController>& t) {
        t.Field("self", &BaseController::self);
    });
    engine::RegisterComponent<InputManager>("InputManager", [](engine::FieldTable<InputManager>& t) {
        t.Field("touchInputMask", &InputManager::touchInputMask);
    });
    engine::RegisterComponent<DragGame_Parent>("DragGame_Parent");
    engine::RegisterComponent<DragGame_Child>("DragGame_Child");
}

}  // namespace game
