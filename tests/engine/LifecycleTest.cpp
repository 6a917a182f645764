/*
 * Checks the order of a component's hooks by letting each one append its name to a shared trace.
 * Awake and OnEnable run inside AddComponent, Start and the updates in the first frame, and
 * OnDestroy at the end of the frame in which Destroy was called.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// Must point to a live vector before a Tracer is added, since Awake already writes through it.
std::vector<std::string>* g_trace = nullptr;

struct Tracer : Component {
    std::string id = "t";
    void Awake() override { g_trace->push_back(id + ":Awake"); }
    void OnEnable() override { g_trace->push_back(id + ":OnEnable"); }
    void Start() override { g_trace->push_back(id + ":Start"); }
    void Update() override { g_trace->push_back(id + ":Update"); }
    void LateUpdate() override { g_trace->push_back(id + ":LateUpdate"); }
    void OnDisable() override { g_trace->push_back(id + ":OnDisable"); }
    void OnDestroy() override { g_trace->push_back(id + ":OnDestroy"); }
};
}  // namespace

TEST(Lifecycle, HooksRunInTheDocumentedOrder) {
    TestWorld w;
    std::vector<std::string> trace;
    g_trace = &trace;
    GameObject* g = GameObject::Create("A");
    g->AddComponent<Tracer>();
    EXPECT_EQ(trace, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
    w.Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t:Awake", "t:OnEnable", "t:Start", "t:Update", "t:LateUpdate"}));
    trace.clear();
    g->SetActive(false);
    Destroy(g);
    w.Frames(1);
    // Already inactive when destroyed, so it gets no Update and no second OnDisable.
    EXPECT_EQ(trace, (std::vector<std::string>{"t:OnDisable", "t:OnDestroy"}));
    g_trace = nullptr;
}
