/*
 * A panel of items slides in and out and, after a delay, a finger points at the right one.
 * ShowHide is the way in: it replaces any running show coroutine, which on opening switches the
 * body on, arms the hint and sends the items in one by one in random order; on closing it hides
 * the body last. The hint has two stages, a waiting coroutine and then the finger, and StopHint
 * ends both. The panel makes itself known through `instance`, while the items only animate and
 * click and do not say which was chosen.
 */
#include "game/scenes/Panel_Animals.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "framework/tutorials/Finger.h"
#include "framework/tutorials/TutorialPrimitives.h"
#include "game/core/Helpers.h"
#include "game/core/SoundEffectsController.h"

namespace game {

namespace tut = framework::Zuno_Tutorials;
using engine::Ref;
using engine::Routine;

// ---- item -----------------------------------------------------------------------------------

void Panel_AnimalsItem::Awake() {
    // An animator that is already assigned is kept; the search is only a fallback.
    if (!anim) anim = GetComponent<engine::Animator>();
}

void Panel_AnimalsItem::ShowHide(bool show) {
    if (anim) anim->SetBool("Show", show);
}

// A ray of zero length tests the single point under the pointer. The collider it returns must
// belong to this very object, so an item covered by another collider does not count as hit.
bool Panel_AnimalsItem::UnderPointer() const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    engine::Vector3 screen = engine::Input::mousePosition();
    engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, engine::Vector2::zero());
    return hit && hit.collider->gameObject() == gameObject();
}

// A press counts when the touch that began on the item is released on it.
void Panel_AnimalsItem::Update() {
    if (Pointer::Primary().Down() && pressFrame_.First()) pressedOnMe_ = UnderPointer();
    if (!engine::Input::GetMouseButtonUp(0)) return;
    // The result is taken before the flag is cleared. The flag is cleared on each release,
    // wherever it happens, so a press begun on the item and released elsewhere cannot turn a later
    // release into a click.
    bool onMe = pressedOnMe_ && UnderPointer();
    pressedOnMe_ = false;
    if (!onMe) return;
    SFX::Play("Button - Click", 1.0f);
    if (anim) anim->SetTrigger("Pressed");
}

// A disabled item gets no Update and would miss the release; a flag left set could then make a
// click of the first release after it is enabled again.
void Panel_AnimalsItem::OnDisable() {
    pressedOnMe_ = false;
}

// ---- panel ----------------------------------------------------------------------------------

void Panel_Animals::Awake() {
    tut::FingerManager::Init();
    *instance = this;
    list_Panel_AnimalsItem.clear();
    for (Panel_AnimalsItem* item : GetComponentsInChildren<Panel_AnimalsItem>(true))
        list_Panel_AnimalsItem.emplace_back(item);
    Panel_AnimalsObj = nullptr;
    gameObject()->Walk(true, [&](const engine::GameObject* g) {
        // The panel itself is passed over even if it has the same name, because the body must be a
        // descendant. The callback returns false once the body is found, so the first match is
        // kept.
        if (g != gameObject() && g->name() == "Panel_AnimalsObj")
            Panel_AnimalsObj = const_cast<engine::GameObject*>(g);
        return !Panel_AnimalsObj;
    });
    // Only the body is hidden: the panel has to stay active to run its coroutines.
    if (Panel_AnimalsObj)
        Panel_AnimalsObj->SetActive(false);
    else
        engine::Debug::LogError("Panel_Animals: no child named \"Panel_AnimalsObj\" on " +
                                gameObject()->name());
}

void Panel_Animals::OnDestroy() {
    if (finger) finger->Stop();
    finger.reset();
    // Cleared only if it still points here, so that a panel which has since taken the place is not
    // forgotten.
    if (instance->get() == this) *instance = nullptr;
}

void Panel_Animals::ShowHide(bool show, std::string targetName) {
    // One opening or closing at a time: a closing that went on after a new opening would hide
    // the body of the open panel.
    if (show_) StopCoroutine(show_);
    // A hint whose wait ended while the items slide out would tap over a closed panel.
    if (!show) StopHint();
    show_ = StartCoroutine(Show(show, std::move(targetName)));
}

Routine Panel_Animals::Show(bool show, std::string targetName) {
    return ShowItems(this, show, std::move(targetName));
}

Routine Panel_Animals::ShowItems(Ref<Panel_Animals> self, bool show, std::string targetName) {
    if (show) {
        if (self->Panel_AnimalsObj) self->Panel_AnimalsObj->SetActive(true);
        self->SetHelper(targetName);
    }
    std::vector<Ref<Panel_AnimalsItem>> order = Extensions::Shuffle(self->list_Panel_AnimalsItem);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]) order[i]->ShowHide(show);
        // There is no wait after the last item: four items take three intervals.
        if (i + 1 < order.size()) co_yield engine::WaitForSeconds(itemInterval);
        if (!self) co_return;
    }
    if (show) co_return;
    // The body goes once the last item has slid out (or after a second at most).
    for (float waited = 0; waited < 1.0f; waited += engine::Time::deltaTime()) {
        // An item that is gone, inactive or without an animator counts as out, since its state
        // could never reach "Hidden" and would hold up the closing for the full second.
        bool out = true;
        for (auto& item : order)
            if (item && item->anim && item->gameObject()->activeInHierarchy() &&
                !item->anim->GetCurrentAnimatorStateInfo(0).IsName("Hidden"))
                out = false;
        if (out) break;
        co_yield nullptr;
        if (!self) co_return;
    }
    if (self->Panel_AnimalsObj) self->Panel_AnimalsObj->SetActive(false);
    self->StopHint();
}

// The old hint is ended first, so there is never more than one waiting or showing.
void Panel_Animals::SetHelper(std::string targetName) {
    StopHint();
    ieHelper = StartCoroutine(IeHelper(std::move(targetName)));
}

Routine Panel_Animals::IeHelper(std::string targetName) {
    return Helper(this, std::move(targetName));
}

Routine Panel_Animals::Helper(Ref<Panel_Animals> self, std::string targetName) {
    co_yield engine::WaitForSeconds(hintDelay);
    if (!self) co_return;
    Panel_AnimalsItem* target = nullptr;
    for (auto& item : self->list_Panel_AnimalsItem)
        if (item && item->gameObject()->name() == targetName) target = item.get();
    // With no item of that name there is no hint, and the panel works without it. If several share
    // the name, the last in the list is taken.
    if (!target) co_return;
    auto tap = std::make_shared<tut::Tap>(target->transform(), false);
    tap->SetLoops(-1);
    self->finger = std::make_shared<tut::FingerTutorial>(tap);
    // The callback holds a Ref and tests it, so an update that comes after the panel's destruction
    // does nothing.
    self->finger->SetLoops(1000)->OnUpdate([self] {
        if (self) self->Check();
    });
    self->finger->Play();
}

void Panel_Animals::Check() {
    if (!finger) return;
    // The local copy keeps the finger object alive until this method returns, even if `finger` is
    // reset meanwhile.
    auto keep = finger;  // the callbacks below may end the hint
    // The left button hides a playing hint or shows a stopped one, the right button moves it to
    // the next step, and a touch does both in this order.
    if (engine::Input::GetMouseButtonDown(0) || engine::Input::touchCount() > 0) {
        if (keep->isPlaying)
            keep->Hide();
        else
            keep->Show();
    }
    if (engine::Input::GetMouseButtonDown(1) || engine::Input::touchCount() > 0) keep->NextStep();
}

// The wait before the finger appears counts as active too, not only the finger itself.
bool Panel_Animals::HintActive() const {
    return (ieHelper && ieHelper.IsRunning()) || (finger && finger->IsPlaying());
}

void Panel_Animals::StopHint() {
    // The waiting coroutine is stopped as well as the finger; otherwise it could wake later and
    // create a new finger after this call.
    if (ieHelper) StopCoroutine(ieHelper);
    ieHelper = {};
    if (finger) finger->Stop();
    finger.reset();
}

void RegisterPanelAnimals() {
    engine::RegisterComponent<Panel_AnimalsItem>(
        "Panel_AnimalsItem",
        [](engine::FieldTable<Panel_AnimalsItem>& t) { t.Field("anim", &Panel_AnimalsItem::anim); });
    // No fields are listed for the panel: it finds its items and its body among its children in
    // Awake.
    engine::RegisterComponent<Panel_Animals>("Panel_Animals");
}

}  // namespace game
