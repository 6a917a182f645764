// Engine core: a busy frame, a large scene load and a large preferences save.
//   BM_CoreFrame        10,000 objects with one updating component, 1,000 waiting routines
//                       (target under 1 ms a frame)
//   BM_CoreSceneLoad    a scene file of 2,000 objects (target under 20 ms)
//   BM_CorePrefsSave    1,000 keys (target under 5 ms)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

// Moves its object a little every frame.
struct BenchMover : Component {
    float speed = 1;
    std::string label;
    Ref<GameObject> anchor;
    // Writes the position every frame, so the frame benchmark pays for a transform change per
    // object as well as for the call.
    void Update() override {
        Transform* t = transform();
        t->SetLocalPosition(t->localPosition() + Vector3(speed * Time::deltaTime(), 0, 0));
    }
};

// The constant exists only so that the registration runs during static initialisation, before a
// benchmark starts. The name must equal the "type" written into the scene file below, and the
// field names its keys.
const bool registered = RegisterComponent<BenchMover>("BenchMover", [](auto& t) {
    t.Field("speed", &BenchMover::speed)
        .Field("label", &BenchMover::label)
        .Field("anchor", &BenchMover::anchor);
});

// A million seconds is over eleven days of engine time, so the routine stays waiting through the
// whole measurement.
Routine WaitLong() {
    for (;;)
        co_yield WaitForSeconds(1e6f);
}

// Waits on a condition instead of a time; BM_CoreFrame leaves the flag false, so the routine never
// finishes there.
Routine WaitForFlag(const bool* flag) {
    co_yield WaitUntil([flag] { return *flag; });
}

EngineOptions CoreOnly(const std::filesystem::path& content = {}) {
    EngineOptions o;
    o.loadModules = false;
    o.contentDir = content;
    return o;
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct BenchDir {
    std::filesystem::path path;
    // The process id keeps two runs at the same time apart, and leftovers under the same name are
    // removed first.
    explicit BenchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("zbbench-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ec;
        // Uses the error code form because an exception must not leave a destructor.
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

static void BM_CoreFrame(benchmark::State& state) {
    Debug::SetEchoLevel(LogType::Warning);
    Engine e(CoreOnly());
    bool flag = false;
    for (int i = 0; i < 10000; ++i) {
        auto* m = GameObject::Create("Mover" + std::to_string(i))->AddComponent<BenchMover>();
        // Every tenth object gets a routine, 1,000 in all, half of each kind: object 0 waits for
        // time, object 10 for the flag.
        if (i % 10 == 0) m->StartCoroutine(i % 20 == 0 ? WaitLong() : WaitForFlag(&flag));
    }
    e.Step(1.0f / 60.0f);  // starts
    for (auto _ : state)
        e.Step(1.0f / 60.0f);
    // The counters show in the results whether the intended load was really there.
    state.counters["routines"] = static_cast<double>(e.routines.size());
    state.counters["updating"] = static_cast<double>(e.List(engine::DispatchList::Update).size());
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

static void BM_CoreSceneLoad(benchmark::State& state) {
    Debug::SetEchoLevel(LogType::Warning);
    // 400 roots with 4 children each; every object has a component with a reference.
    BenchDir dir("scene");
    std::filesystem::create_directories(dir.path / "Scenes");
    std::ofstream(dir.path / "Scenes" / "BuildList.json") << R"({"scenes": ["Big"]})";
    nlohmann::json objects = nlohmann::json::array();
    for (int r = 0; r < 400; ++r) {
        std::string id = "root" + std::to_string(r);
        // For r = 3 and k = 2 this gives position (3, 1.5), rotation 20 and speed 2.5.
        auto object = [&](const std::string& name, int k) {
            return nlohmann::json{
                {"name", name},
                {"transform", {{"position", {k * 1.5, r * 0.5}}, {"rotation", k * 10}, {"scale", 1.25}}},
                {"components",
                 {{{"type", "BenchMover"}, {"speed", 0.5 + k}, {"label", name}, {"anchor", {{"id", id}}}}}}};
        };
        nlohmann::json root = object("Root" + std::to_string(r), 0);
        // Only roots get an id. The anchor of the root and of its four children names it, so each
        // object has a reference to resolve.
        root["id"] = id;
        for (int c = 0; c < 4; ++c)
            root["children"].push_back(object("Child" + std::to_string(c), c + 1));
        objects.push_back(root);
    }
    std::ofstream(dir.path / "Scenes" / "Big.json")
        << nlohmann::json{{"format", 1}, {"objects", objects}}.dump(1);

    Engine e(CoreOnly(dir.path));
    for (auto _ : state) {
        SceneManager::LoadScene("Big", LoadSceneMode::Additive);
        // The step belongs to the measured time, as the roots are counted only after it.
        e.Step(1.0f / 60.0f);
        state.PauseTiming();
        Scene big = SceneManager::GetSceneByName("Big");
        if (big.rootCount() != 400) state.SkipWithError("the scene did not load");
        // Unloads outside the measured time, so that each round starts without the 2,000 objects
        // of the last one.
        SceneManager::UnloadSceneAsync(big);
        e.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CoreSceneLoad)->Unit(benchmark::kMillisecond);

static void BM_CorePrefsSave(benchmark::State& state) {
    // Declared before the store, so the folder is removed only after the store is gone.
    BenchDir dir("prefs");
    PrefsStore prefs;
    prefs.Open(dir.path);
    for (int i = 0; i < 1000; ++i) {
        std::string key = "Progress.Scene" + std::to_string(i);
        // Mixes the value types: 334 integers, 333 floats and 333 strings.
        if (i % 3 == 0)
            prefs.SetInt(key, i);
        else if (i % 3 == 1)
            prefs.SetFloat(key, i * 0.25f);
        else
            prefs.SetString(key, "value of key " + std::to_string(i));
    }
    // Only Save is timed; the keys are set once, before the loop.
    for (auto _ : state)
        if (!prefs.Save()) state.SkipWithError("save failed");
}
BENCHMARK(BM_CorePrefsSave)->Unit(benchmark::kMillisecond);
