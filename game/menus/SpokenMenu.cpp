/*
 * Update adds up the seconds without a touch and, when the wait is over and the target can be
 * tapped, calls Invite, which starts the voice line and a looping finger over the button. A touch
 * seen by Update ends both through StopInvite and restarts the wait, while the number of
 * invitations made is kept. Start sets up a second path: a click on a language flag runs
 * SayLanguage, which silences the invitation and the name spoken before it. The two voices are
 * held in separate tracks, so one can be stopped without the other.
 */
#include "game/menus/SpokenMenu.h"

#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LangButton.h"
#include "framework/localization/SlidingPanel.h"
#include "framework/tutorials/FingerTutorial.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"

namespace game {

namespace tut = framework::Zuno_Tutorials;

namespace {
// The layer is written on each object of the subtree, since changing the root alone would leave
// the children's own layers as they were.
void SetLayer(engine::Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (engine::Transform* c : t->children())
        SetLayer(c, layer);
}

// A finger resting on the screen counts in each frame, so a long hold keeps the idle time at zero;
// the mouse button and the keys count only in the frame they go down.
bool Touched() {
    return engine::Input::GetMouseButtonDown(0) || engine::Input::touchCount() > 0 ||
           engine::Input::anyKeyDown();
}

// The centre of a screen canvas's rectangle, in screen pixels.
engine::Vector2 ScreenCentre(engine::RectTransform* rt) {
    // The layout is brought up to date first, so that the corners read below are the current ones.
    engine::ui::Canvas::ForceUpdateCanvases();
    engine::Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre: (100, 40) and (300,
    // 120) give (200, 80).
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}
}  // namespace

void SpokenMenu::Awake() {
    tut::FingerManager::Init();
}

void SpokenMenu::Start() {
    if (!languagePanel) return;
    engine::Ref<SpokenMenu> self = this;
    for (auto* toggle : languagePanel->gameObject()->GetComponentsInChildren<framework::LangToggle>(true)) {
        auto* click = toggle->GetComponent<framework::PointerClickHandler>();
        if (!click) click = toggle->gameObject()->AddComponent<framework::PointerClickHandler>();
        // Copied out so that the handler keeps the value itself and not the loop's toggle pointer.
        framework::Language lang = toggle->lang;
        click->OnClick(engine::Event<engine::ui::PointerEventData*>::Handler::Owned(
            this, [this, lang](engine::ui::PointerEventData*) { SayLanguage(lang); }));
    }
}

void SpokenMenu::Update() {
    if (Touched()) {
        StopInvite();
        idleTime = 0;
        return;
    }
    float dt = engine::Time::deltaTime();
    // The finger has a time limit of its own; the voice is not touched here, so a line longer than
    // hintSeconds is not cut.
    if (finger_) {
        hintTime_ += dt;
        if (hintTime_ >= hintSeconds) {
            finger_->Stop();
            finger_.reset();
        }
    }
    // Time also adds up during an invitation, so the repeat delay runs from the start of the last
    // one, where Invite sets it to zero. With the default values and no touch, invitations start
    // at about 6, 31 and 56 seconds.
    idleTime += dt;
    if (IsInviting() || invites >= maxInvites) return;
    // The reachability test stands last, so its raycast is made only once the delay is over. While
    // the button is covered idleTime is not reset, and the test is repeated each frame until the
    // button is free.
    if (idleTime >= (invites == 0 ? firstDelay : repeatDelay) && TargetReachable()) Invite();
}

bool SpokenMenu::TargetReachable() const {
    engine::ui::Button* b = hintTarget.get();
    if (!b || !b->IsActive() || !b->IsInteractable()) return false;
    engine::RectTransform* rt = b->gameObject()->rectTransform();
    if (!rt) return false;
    // A panel or a question over the button takes the taps, so it is not the one to show.
    auto hits = engine::ui::EventSystem::RaycastScreenPoint(ScreenCentre(rt));
    if (hits.empty()) return false;
    // The front hit may be a child of the button, so its parents are climbed until the button's
    // own rectangle or the root is passed.
    for (engine::Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t == rt) return true;
    return false;
}

void SpokenMenu::Invite() {
    StopInvite();
    // Counted and reset before the clip, the button and the camera are looked up, so an attempt
    // that lacks one of them still uses up an invitation and is not repeated in the next frame.
    ++invites;
    idleTime = 0;
    hintTime_ = 0;
    if (StaticParams::isSound())
        if (AudioClipPtr clip = SoundEffectsController::SelectExact(inviteLine))
            voice_ = SoundEffectsController::StartNextSound(0, clip);
    engine::ui::Button* b = hintTarget.get();
    engine::RectTransform* rt = b ? b->gameObject()->rectTransform() : nullptr;
    engine::Camera* cam = hintCamera ? hintCamera.get() : engine::Camera::main();
    if (!rt || !cam) return;
    if (engine::Camera* main = engine::Camera::main(); main && main != cam) {
        // The same view as the scene's (its size for the screen's shape, its bars), so the hand
        // has the size it has on the map.
        cam->orthographicSize = main->orthographicSize;
        cam->rect = main->rect;
        cam->transform()->SetPosition(main->transform()->position());
    }
    engine::Vector2 p = ScreenCentre(rt);
    // The third value is the depth from the camera: a camera at z = -10 gives 10, which puts the
    // finger on the plane z = 0.
    engine::Vector3 world = cam->ScreenToWorldPoint({p.x, p.y, -cam->transform()->position().z});
    auto tap = std::make_shared<tut::Tap>(world, false);
    tap->SetLoops(-1);
    finger_ = std::make_shared<tut::FingerTutorial>(tap);
    finger_->SetLoops(1000);
    finger_->Play();
    // Only with a hint camera does the finger change its layer; when the main camera stands in,
    // the finger must stay on a layer that camera draws.
    if (finger_->finger && hintCamera) SetLayer(finger_->finger->transform(), hintLayer);
}

// A track already destroyed is only forgotten, and the reference is cleared in either case, so the
// call can be repeated.
void SpokenMenu::StopTrack(engine::Ref<SoundTrack>& track) {
    if (track && !track->destroyed) track->DestroyTrack();
    track = nullptr;
}

// May be called with nothing running. It leaves name_ alone, so a touch on the menu does not cut a
// language's name short.
void SpokenMenu::StopInvite() {
    if (finger_) finger_->Stop();
    finger_.reset();
    StopTrack(voice_);
}

// Both voices are stopped before the sound setting is read, so a click silences them even with the
// sound off. The clip's path is the common voice path, the language's folder and then "/menu -
// language"; if no clip is found, nothing is said.
void SpokenMenu::SayLanguage(framework::Language lang) {
    StopInvite();
    StopTrack(name_);
    if (!StaticParams::isSound()) return;
    // From the language's own folder: the panel may not have switched the voices yet.
    std::string folder = SoundEffectsController::VoiceFolder(framework::LanguageName(lang));
    auto clip = engine::Resources::Load<engine::AudioClip>(
        std::string(SoundEffectsController::multiLanguagePath) + folder + "/" + languageLine);
    if (clip) name_ = SoundEffectsController::StartNextSound(0, clip);
}

void RegisterSpokenMenu() {
    engine::RegisterComponent<SpokenMenu>("SpokenMenu", [](auto& t) {
        t.Field("firstDelay", &SpokenMenu::firstDelay)
            .Field("repeatDelay", &SpokenMenu::repeatDelay)
            .Field("maxInvites", &SpokenMenu::maxInvites)
            .Field("hintSeconds", &SpokenMenu::hintSeconds)
            .Field("hintTarget", &SpokenMenu::hintTarget)
            .Field("hintCamera", &SpokenMenu::hintCamera)
            .Field("languagePanel", &SpokenMenu::languagePanel);
    });
}

}  // namespace game
