/*
 * Runs the level map, from each location's saved progress to the switch into a story scene. Every
 * location gathers its pictures and path dots in Awake, hides them, and opens itself if its scene
 * is completed. The controller then sorts the locations in Start, marks the next one to play, and
 * a frame later draws the paths of the unlocked ones in turn. The next location's path ends in a
 * pop-up, a finger and a shared static event that starts its scene. Taps and that event meet in
 * LoadLevel, which records the scene before switching to it.
 */
#include "game/map/Map.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Particles.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/tutorials/Finger.h"
#include "framework/tutorials/TutorialPrimitives.h"
#include "game/core/StaticParams.h"
#include "game/map/MapProgressController.h"

namespace game {

using framework::SceneLoaderBase;
using game::SceneLoader;
namespace tut = framework::Zuno_Tutorials;

// ---- one location -------------------------------------------------------------------

framework::SafeEvent<MapObjects*>& MapObjects::OnAutoStart() {
    return *autoStart_;
}

// Everything is collected first, then closed, and a completed location is reopened last, so each
// one starts from the same closed state. The completion flags set here are what
// MapController::Start reads to choose the next location.
void MapObjects::Awake() {
    curName = name();
    gameObject()->Walk(true, [this](const engine::GameObject* g) {
        if (g == gameObject()) return true;
        if (g->name() == "Opened") opened = const_cast<engine::GameObject*>(g);
        if (g->name() == "Closed") closed = const_cast<engine::GameObject*>(g);
        return true;
    });
    anim = GetComponent<engine::Animator>();
    effect = engine::Resources::LoadTemplate("MapUnlockNewItem");
    curLevelNumber = StaticParams::GetNumberFromName(name());
    // The path is matched by number: location 3 takes the children of "WayScene3" as its dots, in
    // child order. Without such an object mas_way stays empty, and the later loops over it do
    // nothing.
    if (engine::GameObject* way = engine::GameObject::Find("WayScene" + std::to_string(curLevelNumber))) {
        for (engine::Transform* child : way->transform()->children()) {
            Way w;
            w.point = child->gameObject();
            StaticParams::SetColor(child->gameObject(), 0.0f);
            // A dot without its sparkle is simply a dot.
            if (auto* ps = child->gameObject()->GetComponentInChildren<engine::ParticleSystem>(true))
                w.effect = ps->gameObject();
            mas_way.push_back(w);
        }
    }
    Close();
    DisableSmallEffect();
    if (MapProgressController::CheckIsLevelCompleted(curScene)) {
        isUnlocked = isCompleted = true;
        Open();
    }
}

// The finger is set to loop for a very long time, so it has to be stopped here rather than left to
// run out.
void MapObjects::OnDestroy() {
    if (finger) finger->Stop();
    finger.reset();
}

// Also sets isUnlocked, whereas Close leaves the flag alone. It runs from Awake for completed
// locations and again at the end of WayToMe.
void MapObjects::Open() {
    if (opened) opened->SetActive(true);
    if (closed) closed->SetActive(false);
    isUnlocked = true;
    for (auto& w : mas_way)
        if (w.point) w.point->SetActive(true);
}

void MapObjects::Close() {
    if (opened) opened->SetActive(false);
    if (closed) closed->SetActive(true);
    for (auto& w : mas_way)
        if (w.point) w.point->SetActive(false);
}

void MapObjects::DisableSmallEffect() {
    for (auto& w : mas_way)
        if (w.effect) w.effect->SetActive(false);
}

void MapObjects::Zoom() {
    if (anim) anim->Play("MapScaleIco");
    if (effect) {
        engine::GameObject* burst =
            engine::Instantiate(effect.get(), transform()->position(), engine::Quaternion::identity());
        engine::Destroy(burst, 21.0f);
    }
}

void MapObjects::ZoomOnce() {
    if (anim) anim->Play("MapZoomOnce");
}

engine::Routine MapObjects::IeWayToMe(float delay) {
    return WayToMe(this, delay);
}
engine::Routine MapObjects::IeAutoStart() {
    return AutoStartRoutine(this);
}

// Takes a Ref instead of using this, because the location can be destroyed while the routine
// waits; self is tested again after each wait. With no dots the loop is skipped and the location
// opens at once.
engine::Routine MapObjects::WayToMe(engine::Ref<MapObjects> self, float delay) {
    for (size_t i = 0; self && i < self->mas_way.size(); ++i) {
        Way w = self->mas_way[i];
        if (w.point) {
            // The dot shows as its fade begins, so the path is drawn dot by dot.
            w.point->SetActive(true);
            // Each fade is its own coroutine, so the next dot need not wait for this one to
            // finish.
            self->StartCoroutine(StaticParams::LerpColor(w.point, 1.0f, 1.0f));
        }
        if (self->isNext && w.effect) w.effect->SetActive(true);
        co_yield engine::WaitForSeconds(delay);
    }
    if (!self) co_return;
    self->Open();
    // Completed locations end with Open; the pop-up and the countdown to auto-start are for the
    // next location alone.
    if (self->isNext) {
        self->Zoom();
        self->StartCoroutine(self->IeAutoStart());
    }
}

// The finger appears 3 seconds after the pop-up and the event fires 3 seconds later, so the scene
// starts by itself after about 6 seconds.
engine::Routine MapObjects::AutoStartRoutine(engine::Ref<MapObjects> self) {
    co_yield engine::WaitForSeconds(3.0f);
    if (!self) co_return;
    auto tap = std::make_shared<tut::Tap>(self->transform(), false);
    tap->SetLoops(-1);
    // The finger's update callback holds a Ref and tests it, since it may be called when the
    // location is gone.
    engine::Ref<MapObjects> weak = self;
    self->finger = std::make_shared<tut::FingerTutorial>(tap);
    self->finger->SetLoops(1000)->OnUpdate([weak] {
        if (weak) weak->Check();
    });
    self->finger->Play();
    co_yield engine::WaitForSeconds(3.0f);
    if (!self) co_return;
    OnAutoStart().Invoke(self.get());
}

void MapObjects::Check() {
    bool touched = engine::Input::GetMouseButtonDown(0) || engine::Input::touchCount() > 0;
    if (touched && finger && finger->IsPlaying()) finger->Hide();
}

// ---- the map ------------------------------------------------------------------------

void MapController::Awake() {
    tut::FingerManager::Init();
    list_MapItemsQueue.clear();
    for (MapObjects* mo : engine::FindObjectsOfType<MapObjects>())
        list_MapItemsQueue.push_back(mo);
}

// The event is static and outlives this controller, so OnDisable must remove the same object and
// method pair that is added here.
void MapController::OnEnable() {
    MapObjects::OnAutoStart() +=
        framework::SafeEvent<MapObjects*>::Handler::Bind(this, &MapController::OnAutoStartLevel);
}

void MapController::OnDisable() {
    MapObjects::OnAutoStart() -=
        framework::SafeEvent<MapObjects*>::Handler::Bind(this, &MapController::OnAutoStartLevel);
}

void MapController::OnAutoStartLevel(MapObjects* mo) {
    if (mo) LoadLevel(mo->curScene);
}

// Dead references go first because the sort dereferences every entry. Sorting by number matters:
// the search below treats neighbours in the list as consecutive locations.
void MapController::Start() {
    std::erase_if(list_MapItemsQueue, [](const engine::Ref<MapObjects>& m) { return !m; });
    std::stable_sort(list_MapItemsQueue.begin(), list_MapItemsQueue.end(),
                     [](const engine::Ref<MapObjects>& a, const engine::Ref<MapObjects>& b) {
                         return a->curLevelNumber < b->curLevelNumber;
                     });
    // Only the first gap counts: the next location follows the completed run from the start.
    MapObjects* next = nullptr;
    if (!list_MapItemsQueue.empty()) {
        if (!list_MapItemsQueue.front()->isCompleted) {
            next = list_MapItemsQueue.front().get();
        } else {
            // With 1, 2 and 4 completed, i = 1 finds 2 done and 3 not, so 3 is next and the break
            // keeps 5 from being chosen. If all are completed, next stays null.
            for (size_t i = 0; i + 1 < list_MapItemsQueue.size(); ++i)
                if (list_MapItemsQueue[i]->isCompleted && !list_MapItemsQueue[i + 1]->isCompleted) {
                    next = list_MapItemsQueue[i + 1].get();
                    break;
                }
        }
    }
    if (next) {
        // Both flags are needed: IeWay skips locked locations, and isNext selects the slow path,
        // the sparkles and the auto-start. Being unlocked already, the location can be tapped
        // before its path is drawn.
        next->SetMeNext(true);
        next->SetMeUnlocked(true);
    }
    StartCoroutine(StartWay(this));
}

engine::Routine MapController::StartWay(engine::Ref<MapController> self) {
    co_yield nullptr;
    if (self) self->DoWay();
}

// Stops a drawing still under way, so two runs never light the same dots side by side.
void MapController::DoWay() {
    if (ieWay) StopCoroutine(ieWay);
    ieWay = StartCoroutine(IeWay(this));
}

engine::Routine MapController::IeWay(engine::Ref<MapController> self) {
    // The loop works on a copy because it is suspended between locations, and the member list may
    // change or vanish with the controller meanwhile.
    auto items = self->list_MapItemsQueue;
    for (auto& mo : items) {
        if (!self) co_return;
        if (!mo || !mo->isUnlocked) continue;
        // Ten dots take about 1 second for the next location and 0.2 seconds for a completed one.
        // Yielding the step holds back the following location until this path is finished.
        auto step = std::make_shared<engine::Routine>(mo->IeWayToMe(mo->isNext ? 0.1f : 0.02f));
        co_yield engine::YieldInstruction(engine::Enumerator(step));
    }
}

void MapController::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::Transform* hit = StaticParams::InputMethod();
    if (!hit) return;
    // The component is looked for on the hit transform itself, so a location's collider has to sit
    // on the same object as its MapObjects.
    auto* mo = hit->GetComponent<MapObjects>();
    if (mo && mo->isUnlocked) LoadLevel(mo->curScene);
}

void MapController::LoadLevel(Scenes level) {
    // One switch only: a tap during the fade or the auto-start after a tap is ignored, so the
    // scene marked as playing is the one that opens.
    if (SceneLoaderBase::IsLoadingLevel()) {
        engine::Debug::Log("Map: a scene is already opening; " + SceneName(level) + " ignored");
        return;
    }
    // Recorded before the switch, as SetSceneCompleted later reads this value to know which scene
    // to mark.
    MapProgressController::SetScenePlayingNow(level);
    engine::Debug::Log("Load " + SceneName(level));
    SceneLoader::SwitchToScene(level, -1);
}

engine::Routine MapController::ZoomAll() {
    co_yield engine::WaitForSeconds(0.5f);
    size_t count = list_MapItemsQueue.size();
    // The bound is inclusive so that names counted from 1 are reached: with 16 locations it tries
    // Scene0 to Scene16. A name without a match still costs its 0.1 second wait.
    for (size_t i = 0; i <= count; ++i) {
        std::string want = "Scene" + std::to_string(i);
        for (auto& mo : list_MapItemsQueue)
            if (mo && mo->curName == want) {
                mo->ZoomOnce();
                break;
            }
        co_yield engine::WaitForSeconds(0.1f);
    }
}

void TestMap::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void TestMap::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::R)) return;
    // Completion is stored before the map loads, because the locations read it in their Awake.
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

void RegisterMap() {
    engine::RegisterComponent<MapObjects>("MapObjects",
                                          [](auto& t) { t.Field("curScene", &MapObjects::curScene); });
    engine::RegisterComponent<MapController>("MapController");
    engine::RegisterComponent<TestMap>("TestMap");
}

}  // namespace game
