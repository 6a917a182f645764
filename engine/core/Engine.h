#pragma once
// The world: every object, scene, routine and service state of one run. Creating an Engine
// makes it current and resets all per-world statics; destroying it tears everything down.
//
// One frame, Engine::Step(dt): time snapshot → input → scene loads → start hooks → fixed
// steps → updates → routines → late updates → tweens → animators → audio → render →
// end-of-frame routines → deferred destroys.
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

struct EngineOptions {
    bool headless = true;
    std::filesystem::path contentDir;  // the resource folder is contentDir/Resources
    std::filesystem::path dataDir;     // preferences and other user data
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    int width = 1280, height = 720;
    SafeInsets safeInsets;  // pixels of the screen a notch or rounded corners take
    unsigned seed = 1;
    std::string locale;       // empty: from the environment (LC_ALL, LC_MESSAGES, LANG)
    bool offline = false;     // reachability NotReachable
    bool loadModules = true;  // start the registered engine modules (rendering, audio…)
    // Who the game is (Application::identifier, productName, companyName): the app says.
    std::string identifier, productName, companyName;
};

// Places in the frame where modules hook their per-frame work.
enum class FramePhase { Input, Tweens, Animation, Audio, Render, PostRender, Count };

// Modules of the engine (rendering, audio, tweens…) register once; every new Engine starts
// them. Entry points of the layers above run before and after the first scene loads.
enum class EntryPhase { BeforeSceneLoad, AfterSceneLoad };
struct EngineModule {
    std::string name;
    int order = 0;
    std::function<void(class Engine&)> start;
    std::function<void(class Engine&)> stop;
};
bool RegisterEngineModule(EngineModule m);
bool RegisterEntryPoint(EntryPhase phase, std::string name, std::function<void()> fn, int order = 0);

struct RoutineState {
    std::vector<Enumerator> stack;
    Enumerator root;
    Ref<Component> host;
    const Component* hostRaw = nullptr;
    YieldInstruction wait;
    double resumeAt = 0;
    long long yieldFrame = 0;
    bool finished = false;
    bool inStep = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine* Current();

    // Runs the entry points and loads the first scene (build index 0 unless named).
    bool Boot(const std::string& firstScene = "");
    // One frame of `dt` real seconds.
    void Step(float dt);
    bool QuitRequested() const { return quitRequested_; }
    // NotifyQuit ran: the process is on its way out.
    bool QuitNotified() const { return quitNotified_; }
    void RequestQuit() { quitRequested_ = true; }
    // Raises the quit notification to components and saves the preferences (once).
    void NotifyQuit();
    void NotifyPause(bool paused);
    void NotifyFocus(bool focus);

    const EngineOptions& options() const { return options_; }
    // The thread that created the world runs every hook; other threads only queue work.
    static bool IsMainThread();
    std::thread::id mainThread = std::this_thread::get_id();
    TimeState time;
    InputState input;
    PrefsStore prefs;
    ResourceStore resources;
    ApplicationInfo app;
    ScreenState screen;
    std::mt19937 rng;

    // Per-frame work of modules; returns an id for RemoveSystem.
    int AddSystem(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemoveSystem(int id);

    // Build list from contentDir/Scenes/BuildList.json.
    const std::vector<std::string>& BuildList() const { return buildList_; }
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    std::filesystem::path ScenePath(const std::string& name) const;

    // --- engine-internal (used by the core's own translation units) ---
    struct SceneData {
        int handle = 0;
        std::string name, path;
        int buildIndex = -1;
        bool loaded = true;
        std::vector<GameObject*> roots;
    };
    struct LoadOp {
        std::string name;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> op;
        int stage = 0;
        bool immediate = false;  // LoadScene: activated in the frame it is read
        bool unload = false;
        int unloadHandle = 0;
        std::vector<GameObject*> roots;  // built, not yet alive
    };
    SceneData* FindScene(int handle);
    SceneData& NewScene(const std::string& name, int buildIndex);
    int activeScene = 0;
    int dontDestroyScene = -1;
    std::vector<std::unique_ptr<SceneData>> scenes;
    std::vector<LoadOp> loadOps;
    Event<Scene, Scene> activeSceneChanged;
    Event<Scene, LoadSceneMode> sceneLoaded;
    Event<Scene> sceneUnloaded;

    std::vector<GameObject*> objects;  // creation order; null where destroyed
    size_t deadObjects = 0;
    void RegisterObject(GameObject* g);
    void UnregisterObject(GameObject* g);
    void BringToLife(const std::vector<GameObject*>& roots);
    void OnActivated(const std::vector<GameObject*>& nowActive);
    void OnDeactivated(const std::vector<GameObject*>& nowInactive);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void DestroyNow(Object* obj);
    void ScheduleDestroy(Object* obj, float delay);
    void AttachRoot(GameObject* g, int sceneHandle);
    void DetachRoot(GameObject* g);
    void UnloadSceneNow(int handle, bool notifyActiveChange = true);
    void ActivateLoaded(LoadOp& op);

    std::vector<Component*> updateLists[kDispatchLists];  // by DispatchList
    std::vector<Component*>& List(DispatchList l) { return updateLists[static_cast<int>(l)]; }
    std::vector<Component*> startQueue;
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void LeaveList(Component* c, DispatchList list);

    std::vector<std::shared_ptr<RoutineState>> routines;
    RoutineHandle StartRoutine(Component* host, Enumerator e);
    void StopRoutine(RoutineState& r);
    void StopRoutinesOf(const Component* host);
    void StopRoutinesOfInactive();
    void AdvanceRoutine(RoutineState& r);
    // Where in the frame waiting routines are resumed.
    enum class RoutinePass { AfterUpdate, EndOfFrame, FixedStep };
    void ResumeRoutines(RoutinePass pass);
    // A frame runs at most this many fixed steps and drops the rest of a longer stall, so a
    // slow frame does not make the next ones slower still catching up.
    static constexpr int kMaxFixedStepsPerFrame = 8;

private:
    void RunPhase(FramePhase phase);
    void RunStarts();
    void RunList(DispatchList list);
    void ProcessLoads();
    void ProcessDestroys();
    void CompactLists();

    EngineOptions options_;
    std::vector<std::string> buildList_;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
    struct System {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> fn;
    };
    std::vector<System> systems_;
    int nextSystemId_ = 1;
    struct PendingDestroy {
        double at;
        Ref<Object> target;
    };
    std::vector<PendingDestroy> destroys_;
    int nextSceneHandle_ = 1;
    std::vector<const EngineModule*> startedModules_;
    double fixedAccumulator_ = 0;
    int walking_[kDispatchLists] = {0, 0, 0};  // nesting of list walks (removals defer compaction)
    bool listsNeedCompaction_ = false;
};

}  // namespace engine
