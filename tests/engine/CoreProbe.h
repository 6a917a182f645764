#pragma once
// A component for the core tests: it records its hooks in a trace and carries one field of
// each kind the scene files fill (registered as "CoreProbe" in CoreObjectsTest.cpp).
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace coretest {

// Where probes record their hooks; a Trace in scope sets it.
inline std::vector<std::string>* g_trace = nullptr;

struct Trace {
    Trace() { g_trace = &items; }
    ~Trace() { g_trace = nullptr; }
    std::vector<std::string> items;
};

inline void Record(const std::string& what) {
    if (g_trace) g_trace->push_back(what);
}

struct CoreProbe : engine::Component {
    // Serialised fields.
    std::string label = "p";
    int count = 0;
    float speed = 0;
    engine::Ref<engine::GameObject> target;
    engine::Ref<CoreProbe> peer;
    engine::Ref<engine::GameObject> prefab;
    // Code only.
    std::string throwIn;  // name of a hook that throws
    int updates = 0, lateUpdates = 0;

    void Hook(const char* name) {
        Record(label + ":" + name);
        if (throwIn == name) throw std::runtime_error(label + " failed in " + name);
    }
    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void Update() override {
        if (++updates == 1) Record(label + ":Update");
        if (throwIn == "Update") throw std::runtime_error(label + " failed in Update");
    }
    void LateUpdate() override {
        if (++lateUpdates == 1) Record(label + ":LateUpdate");
    }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
};

inline std::filesystem::path CoreFixtures() {
    return std::filesystem::path(ZB_FIXTURES_DIR) / "core";
}
inline testing_support::WorldOptions CoreWorld() {
    testing_support::WorldOptions o;
    o.contentDir = CoreFixtures();
    return o;
}

// A root object of any loaded scene, active or not.
inline engine::GameObject* Root(const std::string& name) {
    using engine::SceneManager;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        for (engine::GameObject* g : SceneManager::GetSceneAt(i).GetRootGameObjects())
            if (g->name() == name) return g;
    return nullptr;
}

// Loads a scene and steps until it is active.
inline void Load(testing_support::TestWorld& w, const std::string& scene,
                 engine::LoadSceneMode mode = engine::LoadSceneMode::Single) {
    auto op = engine::SceneManager::LoadSceneAsync(scene, mode);
    ASSERT_TRUE(op);
    ASSERT_TRUE(w.RunUntil([&] { return op->isDone; }, 1.0f));
}

}  // namespace coretest
