/*
 * Runs one game world: it loads scenes, wakes and starts components, calls their per-frame hooks,
 * advances routines and carries out deferred destroys. Boot brings the first scene to life, and
 * Step then drives the rest a frame at a time. A component passes from OnActivated through
 * EnableComponent into startQueue, and RunStarts moves it to the update lists that RunList walks.
 * Hooks may change the world during such a walk, so a removal leaves a null entry, and
 * CompactLists closes the gaps at the end of Step. Static helpers such as Time reach the world
 * through g_current.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/core/Text.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// A component's bit in its skip_ mask.
unsigned char Bit(DispatchList l) {
    // A list with value 2 gives 1 << 2 = 4; the unsigned char has room for eight lists.
    return static_cast<unsigned char>(1u << static_cast<int>(l));
}

// A function-local static is built on first use, so registrations made by static initializers of
// other translation units work in whatever order those run. Modules must be registered before an
// Engine is created: startedModules_ keeps pointers to these elements, and growth of the vector
// would move them.
std::vector<EngineModule>& Modules() {
    static std::vector<EngineModule> m;
    return m;
}
struct EntryPoint {
    EntryPhase phase;
    std::string name;
    std::function<void()> fn;
    int order;
};
std::vector<EntryPoint>& EntryPoints() {
    static std::vector<EntryPoint> e;
    return e;
}
std::vector<std::function<void()>>& StaticResets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void WorldStatics::Register(std::function<void()> reset) {
    StaticResets().push_back(std::move(reset));
}
// Runs at both ends of a world, in the Engine constructor and destructor, so nothing kept in a
// registered static carries over to the next one.
void WorldStatics::ResetAll() {
    for (auto& r : StaticResets())
        r();
}

// The constant true lets a registration be the initializer of a namespace-scope variable, which
// runs it before main.
bool RegisterEngineModule(EngineModule m) {
    Modules().push_back(std::move(m));
    return true;
}
bool RegisterEntryPoint(EntryPhase phase, std::string name, std::function<void()> fn, int order) {
    EntryPoints().push_back({phase, std::move(name), std::move(fn), order});
    return true;
}

Engine* Engine::Current() {
    return g_current;
}
// False on every thread while no Engine exists.
bool Engine::IsMainThread() {
    return g_current && std::this_thread::get_id() == g_current->mainThread;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    // Thrown before g_current is touched, so the Engine already running stays current; the
    // destructor does not run for an object whose constructor threw.
    if (g_current) throw Exception("only one Engine may exist at a time", "InvalidOperationException");
    // Set this early so that whatever the constructor calls from here on, module start hooks
    // included, finds this world through Current().
    g_current = this;
    RegisterLayer();  // the layers above register theirs before their first world
    WorldStatics::ResetAll();
    rng.seed(options_.seed);
    screen.width = options_.width;
    screen.height = options_.height;
    screen.safeInsets = options_.safeInsets;
    app.platform = options_.platform;
    app.headless = options_.headless;
    app.version = ZB_VERSION;
    app.identifier = options_.identifier;
    app.productName = options_.productName;
    app.companyName = options_.companyName;
    std::string locale = options_.locale;
    // The first variable that is set and not empty wins: with LC_ALL empty and LANG=de_DE.UTF-8,
    // the locale is de_DE.UTF-8. A locale given in the options keeps the environment out of it.
    if (locale.empty())
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(var); v && *v) {
                locale = v;
                break;
            }
    app.systemLanguage = SystemLanguageFromLocale(locale);
    // No locale at all, or the neutral C and POSIX ones, count as English. A locale that names a
    // language not recognised here stays Unknown.
    if (app.systemLanguage == SystemLanguage::Unknown &&
        (locale.empty() || locale == "C" || locale == "POSIX"))
        app.systemLanguage = SystemLanguage::English;
    if (options_.offline) app.reachability = NetworkReachability::NotReachable;

    if (options_.contentDir.empty()) options_.contentDir = ZB_DEFAULT_CONTENT_DIR;
    resources.SetRoot(options_.contentDir / "Resources");
    app.dataPath = options_.contentDir.string();
    app.streamingAssetsPath = (options_.contentDir / "StreamingAssets").string();
    // Without a data folder persistentDataPath is not set here and the preferences are not opened;
    // NotifyQuit and NotifyPause test that path before they save. Folder creation reports through
    // ec, so a failure does not throw.
    if (!options_.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        app.persistentDataPath = options_.dataDir.string();
        app.temporaryCachePath = (options_.dataDir / "cache").string();
        std::filesystem::create_directories(app.temporaryCachePath, ec);
        prefs.Open(options_.dataDir);
    }

    // The build list; without one, scenes load by name only.
    const auto listFile = options_.contentDir / "Scenes" / "BuildList.json";
    std::ifstream in(listFile);
    if (in) {
        try {
            auto j = nlohmann::json::parse(in);
            for (auto& n : j.at("scenes"))
                buildList_.push_back(n.get<std::string>());
        } catch (const std::exception& e) {
            buildList_.clear();  // a list read halfway would number the scenes wrongly
            Debug::LogError("Scenes/BuildList.json: " + Excerpt(e.what(), 300));
        }
    } else if (std::error_code ec; std::filesystem::exists(options_.contentDir / "Scenes", ec)) {
        Debug::LogWarning(listFile.string() + " is missing: scenes load by name only");
    }

    // The world always has an active scene, so objects made before any load have a home.
    activeScene = NewScene("Untitled", -1).handle;

    if (options_.loadModules) {
        std::vector<const EngineModule*> mods;
        for (auto& m : Modules())
            mods.push_back(&m);
        // Equal orders keep their registration order, because the sort is stable.
        std::stable_sort(mods.begin(), mods.end(), [](auto* a, auto* b) { return a->order < b->order; });
        for (auto* m : mods) {
            if (m->start) Guarded([&] { m->start(*this); });
            // Recorded even when the module has no start hook, so its stop hook still runs in the
            // destructor.
            startedModules_.push_back(m);
        }
    }
}

// g_current is cleared last because OnDestroy hooks and module stop hooks may still ask for the
// current world. The scenes are unloaded without activeSceneChanged, though sceneUnloaded is still
// raised for each one.
Engine::~Engine() {
    // Scenes first (with their hooks), then templates, then the modules.
    std::vector<int> handles;
    // Handles are collected first because UnloadSceneNow erases from scenes, which would break a
    // loop running over it.
    for (auto& s : scenes)
        handles.push_back(s->handle);
    for (int h : handles)
        UnloadSceneNow(h, false);
    loadOps.clear();
    routines.clear();
    resources.Clear();
    for (auto it = startedModules_.rbegin(); it != startedModules_.rend(); ++it)
        if ((*it)->stop) Guarded([&] { (*it)->stop(*this); });
    WorldStatics::ResetAll();
    for (GameObject* g : objects)
        if (g) Debug::LogError("object '" + g->name() + "' outlived its world");
    g_current = nullptr;
}

std::filesystem::path Engine::ScenePath(const std::string& name) const {
    return options_.contentDir / "Scenes" / (name + ".json");
}

// Keeps systems_ sorted by phase, then order, then time of adding. Adding Render/-1, Input/5 and
// Input/0 gives Input/0, Input/5, Render/-1: order counts only within a phase. Ids count up and
// are not reused.
int Engine::AddSystem(FramePhase phase, std::function<void()> fn, int order) {
    int id = nextSystemId_++;
    systems_.push_back({id, phase, order, std::move(fn)});
    std::stable_sort(systems_.begin(), systems_.end(), [](const System& a, const System& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    return id;
}

void Engine::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void Engine::RunPhase(FramePhase phase) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase) continue;
        auto fn = systems_[i].fn;  // a system may add or remove systems
        Guarded(fn);
    }
}

// Returns false only when there is no scene to start, either because none is named or because the
// name is neither in the build list nor a file. The BeforeSceneLoad entry points have already run
// by then.
bool Engine::Boot(const std::string& firstScene) {
    // Works on a copy, so an entry point that registers another does not disturb the loops.
    // Sorting by order and then name makes the sequence independent of the order in which
    // translation units registered.
    auto entries = EntryPoints();
    std::stable_sort(entries.begin(), entries.end(), [](const EntryPoint& a, const EntryPoint& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    for (auto& e : entries)
        if (e.phase == EntryPhase::BeforeSceneLoad) Guarded(e.fn);

    std::string name = firstScene.empty() ? (buildList_.empty() ? "" : buildList_[0]) : firstScene;
    if (name.empty()) {
        const auto list = options_.contentDir / "Scenes" / "BuildList.json";
        std::error_code ec;
        Debug::LogError("no scene to start: the build list " + list.string() +
                        (std::filesystem::exists(list, ec) ? " names no scene" : " is missing"));
        return false;
    }
    int buildIndex = SceneManager::GetBuildIndexByName(name);
    // A scene outside the build list may still start if its file exists; it then keeps build index
    // -1.
    if (buildIndex >= 0) {
        name = buildList_[static_cast<size_t>(buildIndex)];  // the file has the build list's spelling
    } else if (!std::filesystem::exists(ScenePath(name))) {
        Debug::LogError("scene '" + name + "' is not in the build list");
        return false;
    }
    // The load skips the loadOps queue, so the first scene is alive before the first Step. The
    // mode stays at its default, Single: the constructor's Untitled scene is unloaded, along with
    // objects that BeforeSceneLoad entry points put in it. Only objects in dontDestroyScene stay.
    LoadOp op;
    op.name = name;
    op.buildIndex = buildIndex;
    op.op = std::make_shared<AsyncOperation>();
    LoadContext ctx;
    std::string error;
    extern bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots,
                               std::string& error);
    if (!BuildSceneFile(ScenePath(name), op.roots, error)) Debug::LogError(error);
    ActivateLoaded(op);
    op.op->Complete();

    for (auto& e : entries)
        if (e.phase == EntryPhase::AfterSceneLoad) Guarded(e.fn);
    return true;
}

void Engine::Step(float dt) {
    // A negative dt would turn the clocks back, so it counts as a frame of zero length.
    if (dt < 0) dt = 0;
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    time.realtimeSinceStartup += dt;
    // The cap comes before the scale: with dt 1.0, maximumDeltaTime 0.3 and timeScale 0.5, game
    // time moves by 0.15 while unscaled time moves by the full 1.0. A long stall therefore does
    // not reach gameplay as one huge step.
    time.deltaTime = std::min(dt, time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    ++time.frameCount;

    RunPhase(FramePhase::Input);
    for (const InputEvent& e : input.BeginFrame()) {
        switch (e.type) {
            case InputEvent::Pause:
                NotifyPause(true);
                break;
            case InputEvent::Resume:
                NotifyPause(false);
                break;
            case InputEvent::FocusLost:
                NotifyFocus(false);
                break;
            case InputEvent::FocusGained:
                NotifyFocus(true);
                break;
            case InputEvent::Quit:
                // Only sets a flag; the rest of the frame still runs, and the owner of the loop is
                // expected to look at QuitRequested.
                RequestQuit();
                break;
            default:
                break;
        }
    }

    // Loads go before starts so that components of a scene activated now get their Start in this
    // same frame, ahead of their first update.
    ProcessLoads();
    RunStarts();

    // Leftover time carries over to the next frame. With fixedDeltaTime 0.02 and deltaTime 0.05
    // two steps run and 0.01 remains; a second such frame begins with 0.06. A fixedDeltaTime of
    // zero or less runs no step, where the loop could otherwise never use up the time.
    fixedAccumulator_ += time.deltaTime;
    int fixedSteps = 0;
    while (fixedAccumulator_ >= time.fixedDeltaTime && time.fixedDeltaTime > 0 &&
           fixedSteps < kMaxFixedStepsPerFrame) {
        // While this is set, Time::deltaTime() returns the fixed step, so the same hook code works
        // in either kind of update.
        time.inFixedStep = true;
        time.fixedTime += time.fixedDeltaTime;
        RunList(DispatchList::FixedUpdate);
        ResumeRoutines(RoutinePass::FixedStep);
        time.inFixedStep = false;
        fixedAccumulator_ -= time.fixedDeltaTime;
        ++fixedSteps;
    }
    if (fixedSteps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;

    RunList(DispatchList::Update);
    ResumeRoutines(RoutinePass::AfterUpdate);
    RunList(DispatchList::LateUpdate);
    RunPhase(FramePhase::Tweens);
    RunPhase(FramePhase::Animation);
    RunPhase(FramePhase::Audio);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::PostRender);
    ResumeRoutines(RoutinePass::EndOfFrame);
    // Destroys run before compaction, so the gaps they leave can be closed in the same frame.
    ProcessDestroys();
    CompactLists();
}

// The notifications walk the registry by index: an object a hook destroys at once turns
// null in place (compaction waits for the end of the frame); objects made meanwhile wait.
template <class F>
static void ForEachComponent(std::vector<GameObject*>& objects, F&& f) {
    // The object count is taken once, but objects[k] and its component count are read again at
    // every step, since a hook may destroy the object or change its components.
    for (size_t k = 0, n = objects.size(); k < n; ++k)
        for (size_t i = 0; objects[k] && i < objects[k]->components().size(); ++i)
            f(objects[k]->components()[i].get());
}

void Engine::NotifyQuit() {
    // The flag is set before the hooks run, so a hook that calls NotifyQuit again does not start a
    // second round.
    if (quitNotified_) return;
    quitNotified_ = true;
    ForEachComponent(objects, [](Component* c) {
        // Asks for awoken_, not live_: a disabled component that has had its Awake still hears of
        // the quit, unlike with pause and focus.
        if (c->awoken_) Guarded([&] { c->OnApplicationQuit(); });
    });
    // What is on disk already holds an unchanged store; a save would only wait on the disk.
    if (!app.persistentDataPath.empty() && prefs.Dirty()) prefs.Save();
}

void Engine::NotifyPause(bool paused) {
    ForEachComponent(objects, [paused](Component* c) {
        if (c->live_) Guarded([&] { c->OnApplicationPause(paused); });
    });
    // A phone may end a paused game without another word: what was set is written now.
    if (paused && !app.persistentDataPath.empty()) prefs.Save();
}

void Engine::NotifyFocus(bool focus) {
    app.focused = focus;
    ForEachComponent(objects, [focus](Component* c) {
        if (c->live_) Guarded([&] { c->OnApplicationFocus(focus); });
    });
}

// ---- scenes -------------------------------------------------------------------------

Engine::SceneData* Engine::FindScene(int handle) {
    for (auto& s : scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

// The reference stays valid when more scenes are added, because the vector holds pointers to
// separately allocated SceneData; it ends when that scene is unloaded. Handles start at 1 and are
// not reused, so an old handle cannot come to mean a newer scene.
Engine::SceneData& Engine::NewScene(const std::string& name, int buildIndex) {
    auto s = std::make_unique<SceneData>();
    s->handle = nextSceneHandle_++;
    s->name = name;
    s->buildIndex = buildIndex;
    s->path = buildIndex >= 0 ? ("Scenes/" + name + ".json") : "";
    scenes.push_back(std::move(s));
    return *scenes.back();
}

// Falls back from the requested scene to the active one, then to a new Untitled scene, so a root
// always gets a home. It does not take the object out of an earlier scene's root list: DetachRoot
// must do that first, while sceneHandle_ still names the old scene.
void Engine::AttachRoot(GameObject* g, int sceneHandle) {
    SceneData* s = FindScene(sceneHandle);
    if (!s) s = FindScene(activeScene);
    if (!s) s = &NewScene("Untitled", -1);
    g->sceneHandle_ = s->handle;
    s->roots.push_back(g);
    // Children follow their root's scene.
    g->Walk(true, [&](const GameObject* x) {
        const_cast<GameObject*>(x)->sceneHandle_ = s->handle;
        return true;
    });
}

void Engine::DetachRoot(GameObject* g) {
    if (SceneData* s = FindScene(g->sceneHandle_)) std::erase(s->roots, g);
}

void Engine::UnloadSceneNow(int handle, bool notifyActiveChange) {
    SceneData* s = FindScene(handle);
    if (!s) return;
    // A copy, because destroying a root can change the scene's own list during the loop.
    auto roots = s->roots;
    for (GameObject* r : roots)
        DestroyNow(r);
    s->loaded = false;
    Scene gone(handle);
    bool activeChanged = false;
    if (activeScene == handle) {
        // Zero matches no scene, since handles start at 1. The first remaining scene other than
        // dontDestroyScene takes over; if there is none, activeScene stays 0 and no change is
        // announced.
        activeScene = 0;
        for (auto& o : scenes)
            if (o->handle != handle && o->handle != dontDestroyScene) {
                activeScene = o->handle;
                break;
            }
        activeChanged = activeScene != 0;
    }
    std::erase_if(scenes, [handle](auto& x) { return x->handle == handle; });
    if (handle == dontDestroyScene) dontDestroyScene = -1;
    // Raised after the scene has been erased, so a listener gets a handle that FindScene no longer
    // resolves.
    sceneUnloaded.Invoke(gone);
    if (activeChanged && notifyActiveChange) activeSceneChanged.Invoke(gone, Scene(activeScene));
}

// Turns the built but dormant roots of an operation into a running scene. Callers move the
// operation out of loadOps first, because hooks run here may queue further loads and so move the
// vector's elements. Listeners hear activeSceneChanged before sceneLoaded, both after the new
// objects have been awakened.
void Engine::ActivateLoaded(LoadOp& op) {
    Scene old(activeScene);
    if (op.mode == LoadSceneMode::Single) {
        std::vector<int> handles;
        for (auto& s : scenes)
            if (s->handle != dontDestroyScene) handles.push_back(s->handle);
        for (int h : handles)
            UnloadSceneNow(h, false);
        // What only the scenes just unloaded held (their pictures, sounds) goes with them; the
        // new scene's resources are held by its objects already, and a long run stays small.
        resources.UnloadUnused();
    }
    SceneData& s = NewScene(op.name, op.buildIndex);
    // Kept as a number because a hook in BringToLife may unload this very scene, which would leave
    // s dangling.
    int handle = s.handle;
    for (GameObject* r : op.roots)
        AttachRoot(r, handle);
    // Set before BringToLife, so Awake and OnEnable hooks already see the new scene as active. An
    // additive load takes over only when no active scene is left.
    if (op.mode == LoadSceneMode::Single || !FindScene(activeScene)) activeScene = handle;
    auto roots = std::move(op.roots);
    op.roots.clear();
    BringToLife(roots);
    if (!(Scene(activeScene) == old)) activeSceneChanged.Invoke(old, Scene(activeScene));
    sceneLoaded.Invoke(Scene(handle), op.mode);
}

extern bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots,
                           std::string& error);
void DeleteDormantTree(GameObject* g);

// Handles the queue strictly from the front: unloads run one after another, up to 16 operations in
// a call, and at most one scene is activated per call. An operation whose activation is held back
// also holds back everything queued behind it.
void Engine::ProcessLoads() {
    // Operations complete in the order they were asked for.
    for (int guard = 0; guard < 16 && !loadOps.empty(); ++guard) {
        LoadOp& head = loadOps.front();
        if (head.unload) {
            LoadOp op = std::move(head);
            loadOps.erase(loadOps.begin());
            UnloadSceneNow(op.unloadHandle);
            op.op->Complete();
            continue;
        }
        if (head.stage == 0) {
            std::string error;
            if (!BuildSceneFile(ScenePath(head.name), head.roots, error)) {
                // A damaged scene loads as an empty scene, so the game goes on; the operation
                // tells why, so a loader can go elsewhere.
                Debug::LogError(error);
                head.op->error = error;
                head.roots.clear();
            }
            // Stage 1 means built but not alive. An asynchronous load stops here at progress 0.9
            // and is activated in a later frame at the earliest; an immediate one goes straight
            // on.
            head.stage = 1;
            head.op->progress = 0.9f;
            if (!head.immediate) return;  // async loads activate in a later frame
        }
        if (!head.op->allowSceneActivation) return;
        LoadOp op = std::move(head);
        loadOps.erase(loadOps.begin());
        ActivateLoaded(op);
        op.op->Complete();
        return;
    }
}

// ---- objects ------------------------------------------------------------------------

void Engine::RegisterObject(GameObject* g) {
    // The index lets UnregisterObject find the entry without a search; CompactLists must update it
    // whenever it moves an object.
    g->registryIndex_ = objects.size();
    objects.push_back(g);
}

void Engine::UnregisterObject(GameObject* g) {
    // The entry must still hold this very object, so a second call, or one for an object not
    // registered, neither clears another's place nor counts a dead object twice.
    if (g->registryIndex_ < objects.size() && objects[g->registryIndex_] == g) {
        objects[g->registryIndex_] = nullptr;
        ++deadObjects;
    }
}

void Engine::BringToLife(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    for (GameObject* r : roots)
        r->Walk(true, [&](const GameObject* g) {
            all.push_back(const_cast<GameObject*>(g));
            return true;
        });
    // The whole batch is registered and its active flags are set before the first hook runs, so an
    // Awake can find objects that come later in the same scene.
    for (GameObject* g : all) {
        g->dormant_ = false;
        RegisterObject(g);
    }
    std::vector<GameObject*> active;
    for (GameObject* r : roots) {
        bool parentActive =
            !r->transform_->parent_ || r->transform_->parent_->gameObject()->activeInHierarchy_;
        r->UpdateActiveInHierarchy(parentActive, active);
    }
    OnActivated(active);
}

// Each component gets Awake and then OnEnable before the next one has its turn. A component on an
// object deactivated or marked for destruction partway is left for later, and its awoken_ stays
// false, so a later activation can still wake it.
void Engine::OnActivated(const std::vector<GameObject*>& nowActive) {
    // A hook may destroy objects of the list at once: they are held by handle.
    std::vector<Ref<GameObject>> list(nowActive.begin(), nowActive.end());
    for (const Ref<GameObject>& ref : list) {
        GameObject* g = ref.get();
        // ref is tested before g is used, since the object may have died in the previous hook.
        for (size_t i = 0; ref && i < g->components_.size(); ++i) {
            if (!g->activeInHierarchy_ || g->IsDestroyPending()) break;
            Component* c = g->components_[i].get();
            if (!c->awoken_) {
                // Set before the call, so a nested activation, or an Awake that throws, does not
                // lead to a second Awake.
                c->awoken_ = true;
                Guarded([&] { c->Awake(); });
                if (!ref || i >= g->components_.size() || g->components_[i].get() != c) continue;
            }
            if (c->enabled_ && !c->live_ && g->activeInHierarchy_) EnableComponent(c);
        }
    }
}

void Engine::OnDeactivated(const std::vector<GameObject*>& nowInactive) {
    for (GameObject* g : nowInactive)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->live_) DisableComponent(c);
        }
    // Runs after the OnDisable hooks and scans all routines. Disabling a component does not by
    // itself stop its routines here; an inactive object does.
    StopRoutinesOfInactive();
}

void Engine::EnableComponent(Component* c) {
    // Set before OnEnable so that a DisableComponent call made inside the hook takes effect and is
    // noticed on the next line.
    c->live_ = true;
    Guarded([&] { c->OnEnable(); });
    if (!c->live_) return;  // disabled again inside OnEnable
    if (!c->started_) {
        // A component switched off and on again before its Start is still in startQueue; the flag
        // keeps it from being queued twice.
        if (!c->startQueued_) {
            c->startQueued_ = true;
            startQueue.push_back(c);
        }
    } else {
        AddToLists(c);
    }
}

// Does not remove the component from startQueue. RunStarts drops an entry that is not live and
// clears startQueued_, so a later enable can queue it again.
void Engine::DisableComponent(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    RemoveFromLists(c);
    Guarded([&] { c->OnDisable(); });
}

void Engine::RunStarts() {
    // Components queued while starts run wait for the next frame. A Start may destroy
    // others of the queue at once, so they are held by handle.
    std::vector<Ref<Component>> queue(startQueue.begin(), startQueue.end());
    startQueue.clear();
    for (const Ref<Component>& ref : queue) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the live check, so a skipped component can be queued anew. One enabled
        // during Update of frame 10 gets its Start in frame 11, ahead of its first Update.
        c->startQueued_ = false;
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        Guarded([&] { c->Start(); });
        // If Start switched the component off and on, EnableComponent has already listed it;
        // AddToLists then finds its slots taken and adds nothing.
        if (ref && c->live_) AddToLists(c);
    }
}

void Engine::AddToLists(Component* c) {
    for (int i = 0; i < kDispatchLists; ++i) {
        // A slot of 0 or more means the component is already in that list, and a skip_ bit means
        // its hook is the empty base one.
        if ((c->skip_ & Bit(static_cast<DispatchList>(i))) || c->slots_[i] >= 0) continue;
        c->slots_[i] = static_cast<int>(updateLists[i].size());
        updateLists[i].push_back(c);
    }
}

void Engine::RemoveFromLists(Component* c) {
    for (int i = 0; i < kDispatchLists; ++i)
        LeaveList(c, static_cast<DispatchList>(i));
}

void Engine::LeaveList(Component* c, DispatchList list) {
    const int i = static_cast<int>(list);
    int s = c->slots_[i];
    // Nulls the entry where it stands instead of erasing it, so the index of a walk in progress
    // stays right and other components' slots stay true.
    if (s >= 0 && s < static_cast<int>(updateLists[i].size()) && updateLists[i][s] == c) {
        updateLists[i][s] = nullptr;
        listsNeedCompaction_ = true;
    }
    c->slots_[i] = -1;
}

void Engine::RunList(DispatchList list) {
    auto& l = List(list);
    int& walking = walking_[static_cast<int>(list)];
    ++walking;
    // Walks by index and reads the size each time: a hook may append to the list and reallocate
    // it, and components added this way are still visited in this walk.
    for (size_t k = 0; k < l.size(); ++k) {
        Component* c = l[k];
        if (!c) continue;
        try {
            switch (list) {
                case DispatchList::Update:
                    c->Update();
                    break;
                case DispatchList::LateUpdate:
                    c->LateUpdate();
                    break;
                case DispatchList::FixedUpdate:
                    c->FixedUpdate();
                    break;
            }
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("unknown exception in a component hook");
        }
    }
    --walking;
}

// Must run outside any walk of these lists, since it moves entries. [A, null, B] becomes [A, B],
// and B's slot goes from 2 to 1, with the order kept.
void Engine::CompactLists() {
    if (listsNeedCompaction_) {
        listsNeedCompaction_ = false;
        for (int i = 0; i < kDispatchLists; ++i) {
            auto& l = updateLists[i];
            size_t w = 0;
            for (size_t r = 0; r < l.size(); ++r)
                if (l[r]) {
                    l[r]->slots_[i] = static_cast<int>(w);
                    l[w++] = l[r];
                }
            l.resize(w);
        }
    }
    // Closing gaps costs a pass over all objects, so it waits until more than 64 are dead and they
    // make up over half: 100 dead of 150 entries qualifies, 100 of 300 does not.
    if (deadObjects > 64 && deadObjects * 2 > objects.size()) {
        size_t w = 0;
        for (size_t r = 0; r < objects.size(); ++r)
            if (objects[r]) {
                objects[r]->registryIndex_ = w;
                objects[w++] = objects[r];
            }
        objects.resize(w);
        deadObjects = 0;
    }
    // Finished routines are dropped only here, so index loops such as ResumeRoutines never have
    // entries vanish under them.
    std::erase_if(routines, [](const std::shared_ptr<RoutineState>& r) { return r->finished; });
}

// A base hook leaves only its own list: the component keeps its place in the others.
void Component::Update() {
    // Reaching the base version shows that the hook has nothing to do, so the component is called
    // once and then leaves the list. The skip_ bit keeps AddToLists from putting it back on the
    // next enable. An override that calls this base version drops out as well.
    skip_ |= Bit(DispatchList::Update);
    if (auto* e = Engine::Current()) e->LeaveList(this, DispatchList::Update);
}
void Component::LateUpdate() {
    skip_ |= Bit(DispatchList::LateUpdate);
    if (auto* e = Engine::Current()) e->LeaveList(this, DispatchList::LateUpdate);
}
void Component::FixedUpdate() {
    skip_ |= Bit(DispatchList::FixedUpdate);
    if (auto* e = Engine::Current()) e->LeaveList(this, DispatchList::FixedUpdate);
}

void Engine::ScheduleDestroy(Object* obj, float delay) {
    if (!obj) return;
    if (auto* g = dynamic_cast<GameObject*>(obj); g && g->asset_) {
        Debug::LogError("Destroying a template is not permitted: '" + g->name() + "'");
        return;
    }
    // Marked at once, though the object lives until ProcessDestroys; OnActivated, for one, stops
    // waking a marked object. A delayed destroy leaves the mark unset for now.
    if (delay <= 0) obj->destroyPending_ = true;
    // Counted in scaled time: a delay of 2 asked for at 12.5 falls due at 14.5, and a timeScale of
    // 0 holds it back. The Ref lets ProcessDestroys skip an object that has died in the meantime.
    destroys_.push_back({time.time + std::max(0.0f, delay), Ref<Object>(obj)});
}

void Engine::ProcessDestroys() {
    // Destroys asked for by OnDestroy hooks of this pass run in the same pass.
    for (int pass = 0; pass < 8 && !destroys_.empty(); ++pass) {
        std::vector<Ref<Object>> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroys_) {
            if (d.at <= time.time)
                due.push_back(d.target);
            else
                later.push_back(d);
        }
        // Replaced before anything is destroyed, so requests from OnDestroy hooks land in the new
        // list and are seen by the next round. After eight rounds the rest waits for the next
        // frame.
        destroys_ = std::move(later);
        if (due.empty()) break;
        for (auto& r : due)
            if (Object* o = r.get()) DestroyNow(o);
    }
}

// ---- routines -----------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* host, Enumerator e) {
    if (!e) return {};
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
        Debug::LogWarning("Coroutine couldn't be started because the the game object '" +
                          (host && host->gameObject() ? host->gameObject()->name() : std::string("?")) +
                          "' is inactive!");
        return {};
    }
    auto r = std::make_shared<RoutineState>();
    r->root = e;
    r->stack.push_back(e);
    r->host = host;
    r->hostRaw = host;
    routines.push_back(r);
    RoutineHandle h(r);
    AdvanceRoutine(*r);
    return h;
}

// During a step the stack is left to AdvanceRoutine, which clears it once MoveNext has returned
// and it sees the finished flag.
void Engine::StopRoutine(RoutineState& r) {
    r.finished = true;
    if (!r.inStep) r.stack.clear();
}

void Engine::StopRoutinesOf(const Component* host) {
    for (size_t i = 0; i < routines.size(); ++i)
        if (routines[i]->hostRaw == host && !routines[i]->finished) StopRoutine(*routines[i]);
}

void Engine::StopRoutinesOfInactive() {
    for (size_t i = 0; i < routines.size(); ++i) {
        RoutineState& r = *routines[i];
        if (r.finished) continue;
        Component* h = r.host.get();
        if (!h || !h->gameObject()->activeInHierarchy()) StopRoutine(r);
    }
}

// Runs a routine until it waits or ends. A nested enumerator goes on top of the stack and is
// stepped at once; when it ends, its parent continues in the same call. If P yields C and C waits
// a frame, the stack is [P, C]; next frame C ends, is popped, and P goes on.
void Engine::AdvanceRoutine(RoutineState& r) {
    if (r.inStep) return;
    for (int depth = 0; !r.finished; ++depth) {
        // The step limit ends a routine that keeps yielding nested enumerators without ever
        // reaching a wait, which would hang the frame.
        if (r.stack.empty() || depth > 10000) {
            r.finished = true;
            r.stack.clear();
            return;
        }
        Enumerator top = r.stack.back();
        bool more = false;
        r.inStep = true;
        try {
            more = top->MoveNext();
        } catch (const std::exception& e) {
            Debug::LogException(e);
            r.finished = true;
        } catch (...) {
            Debug::LogError("unknown exception in a routine");
            r.finished = true;
        }
        r.inStep = false;
        if (r.finished) {
            r.stack.clear();
            return;
        }
        if (!more) {
            r.stack.pop_back();
            continue;  // the parent goes on at once
        }
        YieldInstruction y = top->Current();
        if (y.kind == YieldKind::Nested && y.nested) {
            if (r.stack.size() > 256) {
                Debug::LogError("routine nesting too deep");
                r.finished = true;
                r.stack.clear();
                return;
            }
            r.stack.push_back(y.nested);
            continue;
        }
        r.wait = std::move(y);
        r.yieldFrame = time.frameCount;
        // A wait of 0.5 begun at time 10 is over in the first AfterUpdate pass where time has
        // reached 10.5. RealSeconds goes by unscaled time, so it also ends while timeScale is 0.
        if (r.wait.kind == YieldKind::Seconds) r.resumeAt = time.time + r.wait.seconds;
        if (r.wait.kind == YieldKind::RealSeconds) r.resumeAt = time.unscaledTime + r.wait.seconds;
        return;
    }
}

void Engine::ResumeRoutines(RoutinePass pass) {
    // Routines started during this pass lie beyond n and are not resumed in it; StartRoutine has
    // already run their first step.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines[i].get();
        if (r->finished || r->inStep) continue;
        if (!r->host) {
            StopRoutine(*r);
            continue;
        }
        const YieldInstruction& w = r->wait;
        // Keeps ordinary waits from ending in the frame they began, so even Seconds with 0 takes
        // until the next frame. EndOfFrame and FixedStep do not ask for this: a routine waiting on
        // FixedStep resumes once per fixed step, several times in a frame that runs several.
        bool later = time.frameCount > r->yieldFrame;
        bool ready = false;
        switch (w.kind) {
            case YieldKind::EndOfFrame:
                ready = pass == RoutinePass::EndOfFrame;
                break;
            case YieldKind::FixedStep:
                ready = pass == RoutinePass::FixedStep;
                break;
            default:
                if (pass != RoutinePass::AfterUpdate || !later) break;
                switch (w.kind) {
                    case YieldKind::NextFrame:
                        ready = true;
                        break;
                    case YieldKind::Seconds:
                        ready = time.time >= r->resumeAt;
                        break;
                    case YieldKind::RealSeconds:
                        ready = time.unscaledTime >= r->resumeAt;
                        break;
                    case YieldKind::Async:
                        ready = !w.async || w.async->isDone;
                        break;
                    case YieldKind::Routine:
                        ready = !w.routine.IsRunning();
                        break;
                    case YieldKind::Condition:
                        try {
                            ready = !w.keepWaiting || !w.keepWaiting();
                        } catch (const std::exception& e) {
                            Debug::LogException(e);
                            StopRoutine(*r);
                        }
                        break;
                    default:
                        // Reached, for instance, by a Nested yield with no enumerator, which thus
                        // waits one frame.
                        ready = true;
                        break;
                }
        }
        if (ready && !r->finished) AdvanceRoutine(*r);
    }
}

// The handle does not keep the state alive: once CompactLists has dropped a finished routine, the
// lock fails and this reads as not running.
bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void RoutineHandle::Stop() const {
    if (auto s = state_.lock())
        if (auto* e = Engine::Current()) e->StopRoutine(*s);
}

// ---- time ---------------------------------------------------------------------------

static TimeState& T() {
    static TimeState fallback;
    return g_current ? g_current->time : fallback;
}
float Time::time() {
    return static_cast<float>(T().time);
}
float Time::deltaTime() {
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
float Time::fixedTime() {
    return static_cast<float>(T().fixedTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(T().realtimeSinceStartup);
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float s) {
    // Negative scales become 0, which pauses game time, since time must not run backwards.
    T().timeScale = std::max(0.0f, s);
}
long long Time::frameCount() {
    return T().frameCount;
}
double Time::timeAsDouble() {
    return T().time;
}
double Time::unscaledTimeAsDouble() {
    return T().unscaledTime;
}
const TimeState& Time::State() {
    return T();
}

}  // namespace engine
