// Objects and components: hook order (objects that start inactive, loads, unloads), weak
// handles, deferred destroys, template copies, and hooks that throw or destroy others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "tests/engine/CoreProbe.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace coretest;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;

namespace coretest {
// Destroys its victim at once from the hook named by `when`.
struct CoreKiller : Component {
    // Tests false once the victim is gone, so hooks that run again, such as the next frame's
    // Update, do not destroy it twice.
    Ref<GameObject> victim;
    std::string when = "Awake";
    // Each hook passes its own name, so a single component can strike from whichever of them
    // `when` selects; the comparison is of text, not of pointers.
    void Kill(const char* hook) {
        if (when == hook && victim) DestroyImmediate(victim.get());
    }
    void Awake() override { Kill("Awake"); }
    void Start() override { Kill("Start"); }
    void Update() override { Kill("Update"); }
    void OnApplicationPause(bool) override { Kill("OnApplicationPause"); }
};

// Records its name each Update; LateTicker also has a LateUpdate.
struct Ticker : Component {
    // May be set after AddComponent on an active object, because nothing is recorded before the
    // first Update.
    std::string id;
    // Records on every call, where CoreProbe records only its first Update, so the order in later
    // frames can be seen as well.
    void Update() override { Record(id); }
};
struct LateTicker : Ticker {
    void LateUpdate() override {}
};
}  // namespace coretest

// The initialiser runs as a static of this file, so both types are registered before main starts a
// test that loads them by name. The bool is only there to make the lambda run.
static const bool registered = [] {
    RegisterComponent<CoreProbe>("CoreProbe", [](auto& t) {
        t.Field("label", &CoreProbe::label)
            .Field("count", &CoreProbe::count)
            .Field("speed", &CoreProbe::speed)
            .Field("target", &CoreProbe::target)
            .Field("peer", &CoreProbe::peer)
            .Field("prefab", &CoreProbe::prefab);
    });
    // Being registered fields, both travel with a copy: `when` keeps the value set on the
    // template, and `victim` is redirected to the copy's own child.
    RegisterComponent<CoreKiller>("CoreKiller", [](auto& t) {
        t.Field("victim", &CoreKiller::victim).Field("when", &CoreKiller::when);
    });
    return true;
}();

namespace {

// Gives back g in the active state it had. If g was active, Awake and OnEnable run inside the last
// SetActive; if not, the probe sleeps until g is activated. On an active g the switch off and on
// also reaches components already awake there, which get an OnDisable and an OnEnable.
CoreProbe* AddProbe(GameObject* g, const std::string& label) {
    // Added while inactive so that the label is set before Awake.
    bool was = g->activeSelf();
    g->SetActive(false);
    auto* p = g->AddComponent<CoreProbe>();
    p->label = label;
    g->SetActive(was);
    return p;
}

}  // namespace

TEST(CoreLifecycle, LoadAwakesActiveObjectsFirstAndStartsAfterEveryAwake) {
    TestWorld w(CoreWorld());
    // Has to exist before Load, since hooks are recorded only while a Trace is alive.
    Trace t;
    // Returns once the scene is active, and by then a whole frame has run, which is why the trace
    // already reaches LateUpdate.
    Load(w, "Lifecycle");
    // A1 and C start inactive: no hooks; b2 is disabled: Awake only.
    EXPECT_EQ(t.items, (Strings{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "b2:Awake", "a:Start",
                                "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));

    t.items.clear();
    GameObject* c = Root("C");
    ASSERT_TRUE(c);
    // Awake and OnEnable run inside this call; Start and the updates wait for the next frame.
    c->SetActive(true);
    EXPECT_EQ(t.items, (Strings{"c:Awake", "c:OnEnable"}));
    w.Frames(1);
    c->SetActive(false);
    c->SetActive(true);  // Awake and Start only once
    // Adds nothing to the trace: Start has already run, and a probe records only its first Update
    // and LateUpdate.
    w.Frames(1);
    EXPECT_EQ(t.items, (Strings{"c:Awake", "c:OnEnable", "c:Start", "c:Update", "c:LateUpdate", "c:OnDisable",
                                "c:OnEnable"}));

    // A single load unloads the scene: OnDisable for what is enabled, OnDestroy where Awake ran.
    Ref<CoreProbe> a = Root("A")->GetComponent<CoreProbe>();
    // A1 never woke, so the trace can say nothing about it; only this weak handle shows that the
    // unload destroyed it too.
    Ref<GameObject> a1 = Root("A")->transform()->GetChild(0)->gameObject();
    t.items.clear();
    Load(w, "Second");
    EXPECT_EQ(t.items, (Strings{"a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy", "b2:OnDestroy",
                                "c:OnDisable", "c:OnDestroy", "s:Awake", "s:OnEnable", "s:Start", "s:Update",
                                "s:LateUpdate"}));
    EXPECT_FALSE(a);
    EXPECT_FALSE(a1);
}

TEST(CoreLifecycle, ComponentsOfInactiveObjectsAwakeOnFirstActivationOnly) {
    TestWorld w;
    Trace t;
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child");
    // From here the child is active itself but not in effect, because its parent is off. AddProbe
    // can therefore switch the child off and on without waking anything.
    child->transform()->SetParent(parent->transform());
    AddProbe(child, "k");
    auto* disabled = AddProbe(child, "off");
    // Disabling holds back OnEnable, Start and the updates, but not Awake: "off" still wakes when
    // the parent is activated, and the rest follows once it is enabled.
    disabled->SetEnabled(false);
    w.Frames(2);
    EXPECT_TRUE(t.items.empty());

    parent->SetActive(true);
    w.Frames(1);
    EXPECT_EQ(t.items,
              (Strings{"k:Awake", "k:OnEnable", "off:Awake", "k:Start", "k:Update", "k:LateUpdate"}));
    t.items.clear();
    disabled->SetEnabled(true);
    w.Frames(1);
    EXPECT_EQ(t.items, (Strings{"off:OnEnable", "off:Start", "off:Update", "off:LateUpdate"}));

    // Destroying a never-activated object runs no hooks.
    t.items.clear();
    GameObject* never = GameObject::Create("Never");
    never->SetActive(false);
    AddProbe(never, "n");
    Destroy(never);
    w.Frames(1);
    EXPECT_TRUE(t.items.empty());
}

TEST(CoreLifecycle, UpdateOrderStaysStableAcrossFrames) {
    TestWorld w;
    Trace t;
    GameObject::Create("A")->AddComponent<Ticker>()->id = "a";
    // The one with a LateUpdate sits between two without, so a change of place caused by that
    // difference would show in one of the three frames.
    GameObject::Create("B")->AddComponent<LateTicker>()->id = "b";
    GameObject::Create("C")->AddComponent<Ticker>()->id = "c";
    w.Frames(3);
    EXPECT_EQ(t.items, (Strings{"a", "b", "c", "a", "b", "c", "a", "b", "c"}));
}

TEST(CoreObjects, HandlesStayUsableUntilTheEndOfTheFrameThenTestFalse) {
    TestWorld w;
    Trace t;
    GameObject* g = GameObject::Create("G");
    auto* p = AddProbe(g, "g");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(g->transform());
    auto* cp = AddProbe(child, "child");
    w.Frames(1);
    Ref<GameObject> rg = g;
    // One handle to the object, one to each probe, and below a copy of a handle: all of them have
    // to turn false together, including the child's, which is never passed to Destroy.
    Ref<CoreProbe> rp = p, rc = cp;
    Ref<CoreProbe> copy = rp;

    t.items.clear();
    // Only marks the object. No hook runs and the handles still work until the frame ends, so code
    // later in the same frame may go on using g.
    Destroy(g);
    EXPECT_TRUE(rg);
    EXPECT_TRUE(g->IsDestroyPending());
    EXPECT_EQ(rg->name(), "G");
    EXPECT_TRUE(t.items.empty());
    w.Frames(1);
    // The whole tree is disabled before anything in it is destroyed, parent before child in both
    // passes. An OnDestroy can thus count on every probe of the tree having had its OnDisable.
    EXPECT_EQ(t.items, (Strings{"g:OnDisable", "child:OnDisable", "g:OnDestroy", "child:OnDestroy"}));
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(rg == nullptr);
    EXPECT_EQ(rc.get(), nullptr);
    EXPECT_TRUE(FindObjectsOfType<CoreProbe>(true).empty());
    EXPECT_EQ(GameObject::Find("G"), nullptr);

    // A component alone: the object stays.
    GameObject* h = GameObject::Create("H");
    Ref<CoreProbe> hp = AddProbe(h, "h");
    Destroy(hp.get());
    w.Frames(1);
    EXPECT_FALSE(hp);
    EXPECT_EQ(h->GetComponent<CoreProbe>(), nullptr);
    EXPECT_EQ(GameObject::Find("H"), h);
}

TEST(CoreObjects, DestroyWithADelayWaitsThatManyGameSeconds) {
    TestWorld w;
    Ref<GameObject> g = GameObject::Create("Later");
    Destroy(g.get(), 0.5f);
    // Frames last 1/60 s: 29 of them fall just short of the 0.5 s delay, and the two below bring
    // it to 31/60 = 0.517 s.
    w.Frames(29);  // 0.483 s
    EXPECT_TRUE(g);
    // A running delay is not yet a pending destroy; the mark comes only when the time is up.
    EXPECT_FALSE(g->IsDestroyPending());
    w.Frames(2);
    EXPECT_FALSE(g);

    // Game seconds: at half speed it takes twice the frames.
    Time::SetTimeScale(0.5f);
    Ref<GameObject> slow = GameObject::Create("Slow");
    // At half speed a frame adds 1/120 s, so 29 frames make 0.242 s, still under 0.25, and 31 make
    // 0.258 s.
    Destroy(slow.get(), 0.25f);
    w.Frames(29);
    EXPECT_TRUE(slow);
    w.Frames(2);
    EXPECT_FALSE(slow);
}

TEST(CoreTemplates, CopyRemapsInternalReferencesAndKeepsExternalOnes) {
    TestWorld w(CoreWorld());
    Trace t;
    GameObject* tpl = Resources::LoadTemplate("Templates/Linked");
    GameObject* hidden = Resources::LoadTemplate("Templates/Hidden");
    ASSERT_TRUE(tpl && hidden);
    // Templates live outside every scene: no hooks, not found by lookups.
    EXPECT_TRUE(tpl->isAsset());
    EXPECT_TRUE(t.items.empty());
    EXPECT_EQ(GameObject::Find("Linked"), nullptr);
    EXPECT_TRUE(FindObjectsOfType<CoreProbe>(true).empty());

    GameObject* copy = Instantiate(tpl);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isAsset());
    // The hooks ran inside Instantiate, root before child and each object's Awake directly
    // followed by its OnEnable, so no frame has to be stepped here.
    EXPECT_EQ(t.items, (Strings{"linked:Awake", "linked:OnEnable", "kid:Awake", "kid:OnEnable"}));
    GameObject* kid = copy->transform()->Find("Kid")->gameObject();
    auto* rootProbe = copy->GetComponent<CoreProbe>();
    auto* kidProbe = kid->GetComponent<CoreProbe>();
    EXPECT_EQ(rootProbe->target.get(), kid);
    EXPECT_EQ(rootProbe->peer.get(), kidProbe);
    // The root points at the kid and the kid back at the root, so both directions of the loop have
    // to be redirected. A link left alone would lead from the copy into the template.
    EXPECT_EQ(kidProbe->target.get(), copy);
    EXPECT_EQ(rootProbe->prefab.get(), hidden);  // a reference outside the copied tree
    EXPECT_EQ(kid->transform()->localPosition(), Vector3(0, 1, 0));
    // The template itself is untouched.
    GameObject* tplKid = tpl->transform()->Find("Kid")->gameObject();
    EXPECT_EQ(tpl->GetComponent<CoreProbe>()->target.get(), tplKid);

    // Copying a scene tree keeps a reference that points outside it.
    GameObject* outside = GameObject::Create("Outside");
    // Gives the tree one link that leads out of it, while the root's link to the kid stays inside.
    // The copy below has to keep the first and redirect the second.
    kidProbe->target = outside;
    GameObject* second = Instantiate(copy);
    GameObject* secondKid = second->transform()->Find("Kid")->gameObject();
    EXPECT_EQ(secondKid->GetComponent<CoreProbe>()->target.get(), outside);
    EXPECT_EQ(second->GetComponent<CoreProbe>()->target.get(), secondKid);
    EXPECT_EQ(Instantiate(kidProbe)->gameObject()->name(), "Kid");  // the component of a copy

    // An inactive template gives an inactive copy whose hooks wait for its activation.
    t.items.clear();
    GameObject* h = Instantiate(hidden);
    EXPECT_FALSE(h->activeSelf());
    EXPECT_TRUE(t.items.empty());
    // The copy takes over the template's inactive state, so its Awake runs here and not in
    // Instantiate.
    h->SetActive(true);
    EXPECT_EQ(t.items, (Strings{"hidden:Awake", "hidden:OnEnable"}));
}

TEST(CoreTemplates, SceneFileCopiesATemplateWithOverridesAndReferencesIntoIt) {
    TestWorld w(CoreWorld());
    Load(w, "Refs");
    GameObject* holder = GameObject::Find("Holder");
    GameObject* copy = GameObject::Find("Copy");
    ASSERT_TRUE(holder && copy);
    auto* hp = holder->GetComponent<CoreProbe>();
    auto* cp = copy->GetComponent<CoreProbe>();
    GameObject* kid = GameObject::Find("Copy/Kid");
    ASSERT_TRUE(kid);
    EXPECT_EQ(hp->count, 3);
    EXPECT_FLOAT_EQ(hp->speed, 1.5f);
    EXPECT_EQ(holder->transform()->position(), Vector3(1, 2, 0));
    // The holder lies outside the copied tree, yet its references have to lead to the objects made
    // for this scene, not to those of the template.
    EXPECT_EQ(hp->target.get(), kid);
    EXPECT_EQ(hp->peer.get(), cp);
    EXPECT_EQ(cp->label, "copy");
    EXPECT_EQ(cp->target.get(), kid);
    EXPECT_EQ(kid->GetComponent<CoreProbe>()->count, 7);
    // The 7 above belongs to the scene's copy alone. Had it been written into the template, every
    // later copy would start with it.
    EXPECT_EQ(Resources::LoadTemplate("Templates/Linked")
                  ->transform()
                  ->GetChild(0)
                  ->GetComponent<CoreProbe>()
                  ->count,
              0);
}

TEST(CoreTemplates, ATemplateThatIncludesItselfIsRefusedWithAReason) {
    testing_support::TempDir content;
    // Writes a template with one child, Inner, that is itself built from the template `includes`.
    // The same name given twice makes the shortest possible loop.
    auto write = [&](const std::string& name, const std::string& includes) {
        std::filesystem::create_directories(content.path() / "Resources");
        std::ofstream(content.path() / "Resources" / (name + ".prefab.json"))
            << R"({"format": 1, "root": {"name": ")" << name
            << R"(", "children": [{"name": "Inner", "template": ")" << includes << R"("}]}})";
    };
    write("Self", "Self");
    // A loop over two files: neither names itself, so a check of a template against its direct
    // include alone would miss it.
    write("Ping", "Pong");
    write("Pong", "Ping");
    testing_support::WorldOptions o;
    o.contentDir = content.path();
    TestWorld w(o);
    for (const char* name : {"Self", "Ping"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Resources::LoadTemplate(name), nullptr);
        EXPECT_TRUE(w.log.Contains("includes itself"));
    }
}

TEST(CoreTemplates, NestingTooDeepIsRefusedNamingTheFileNotOverflowingTheStack) {
    // Thousands of levels of children, or a long chain of templates, each including the next.
    testing_support::TempDir content;
    const auto res = content.path() / "Resources";
    std::filesystem::create_directories(res);
    std::filesystem::create_directories(content.path() / "Scenes");
    std::string deep;
    // Opens 5000 objects, each the only child of the one before; the second loop closes them all.
    // The same text then serves as a template's root and as a scene's object.
    for (int i = 0; i < 5000; ++i)
        deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 5000; ++i)
        deep += "]}";
    std::ofstream(res / "Deep.prefab.json") << R"({"format": 1, "root": )" << deep << "}";
    std::ofstream(content.path() / "Scenes" / "DeepScene.json")
        << R"({"format": 1, "objects": [)" << deep << "]}";
    std::ofstream(content.path() / "Scenes" / "BuildList.json") << R"({"scenes": ["DeepScene"]})";
    // Chain0 includes Chain1 and so on up to Chain999, which includes Chain1000. Each file is
    // shallow by itself, so only a count kept across files can stop the descent.
    for (int i = 0; i < 1000; ++i)
        std::ofstream(res / ("Chain" + std::to_string(i) + ".prefab.json"))
            << R"({"format": 1, "root": {"name": "C", "children": [{"template": "Chain)" << i + 1
            << R"("}]}})";
    // Ends the chain without an include. Entered at Chain990 it is 11 templates long, below the
    // limit of 16, and loads.
    std::ofstream(res / "Chain1000.prefab.json") << R"({"format": 1, "root": {"name": "End"}})";
    testing_support::WorldOptions o;
    o.contentDir = content.path();
    TestWorld w(o);
    EXPECT_EQ(Resources::LoadTemplate("Deep"), nullptr);
    EXPECT_TRUE(w.log.Contains("Deep.prefab.json")) << "the error names the file";
    EXPECT_TRUE(w.log.Contains("objects nested more than 100 deep"));
    EXPECT_EQ(Resources::LoadTemplate("Chain0"), nullptr);
    EXPECT_TRUE(w.log.Contains("templates nested more than 16 deep"));
    // Chain0 to Chain15 are the 16 allowed levels, so Chain16 is the first one over the limit and
    // the one the log has to name.
    EXPECT_TRUE(w.log.Contains("Chain16.prefab.json"));
    EXPECT_TRUE(w.log.Contains("template \"Chain16\" could not be built"));
    // A short chain still loads.
    EXPECT_NE(Resources::LoadTemplate("Chain990"), nullptr);

    SceneManager::LoadScene("DeepScene");
    // The load is not done inside LoadScene, so frames have to pass. The refused tree does not
    // stop the scene from becoming active; it just has no root objects.
    w.Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "DeepScene");
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
    EXPECT_TRUE(w.log.Contains("DeepScene.json"));
}

TEST(CoreLifecycle, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    TestWorld w;
    Trace t;
    for (const char* hook : {"Awake", "Start", "Update"}) {
        GameObject* g = GameObject::Create(std::string("Bad") + hook);
        // Kept inactive until label and throwIn are set; otherwise Awake would run inside
        // AddComponent with throwIn still empty and throw nothing.
        g->SetActive(false);
        auto* p = g->AddComponent<CoreProbe>();
        p->label = std::string("bad-") + hook;
        p->throwIn = hook;
        // Awake throws inside this call for the first object. The exception has to be caught in
        // the engine, or the loop would end here.
        g->SetActive(true);
    }
    auto* good = AddProbe(GameObject::Create("Good"), "good");
    w.Frames(3);
    EXPECT_EQ(good->updates, 3);
    EXPECT_EQ(good->lateUpdates, 3);
    // A throwing Update costs the probe only the rest of that Update: its LateUpdate still runs in
    // each of the three frames.
    EXPECT_EQ(GameObject::Find("BadUpdate")->GetComponent<CoreProbe>()->lateUpdates, 3);
    for (const char* hook : {"Awake", "Start", "Update"})
        EXPECT_TRUE(w.log.Contains(std::string("bad-") + hook + " failed in " + hook)) << hook;
    // Awake and Start throw once each, which makes 2; Update throws again in each of the 3 frames.
    EXPECT_EQ(w.log.Count(LogType::Exception), 2 + 3);
}

TEST(CoreLifecycle, AHookMayDestroyAtOnceObjectsWhoseHooksAreStillDue) {
    // The victim's hook is still due in the list being walked.
    const std::pair<const char*, Strings> cases[] = {
        {"Awake", {}},
        {"Start", {"victim:Awake", "victim:OnEnable", "victim:OnDisable", "victim:OnDestroy"}},
        {"Update",
         {"victim:Awake", "victim:OnEnable", "victim:Start", "victim:OnDisable", "victim:OnDestroy"}},
        {"OnApplicationPause",
         {"victim:Awake", "victim:OnEnable", "victim:Start", "victim:Update", "victim:LateUpdate",
          "victim:OnDisable", "victim:OnDestroy"}},
    };
    // What a victim gets depends on how far it had come: killed before its own Awake it gets no
    // hook at all, killed later it gets OnDisable and OnDestroy but not the hook that was due.
    for (const auto& [when, expected] : cases) {
        SCOPED_TRACE(when);
        TestWorld w(CoreWorld());
        Trace t;
        GameObject* tpl = Resources::LoadTemplate("Templates/Killer");
        ASSERT_TRUE(tpl);
        // Set on the template, because the copy's Awake runs inside Instantiate and a change made
        // on the copy would come too late for the "Awake" case.
        tpl->GetComponent<CoreKiller>()->when = when;
        GameObject* copy = Instantiate(tpl);
        w.Frames(2);
        // Sent in every case, but only the last one still has a victim by now; in the others the
        // killer's handle already tests false.
        w->NotifyPause(true);
        EXPECT_EQ(copy->transform()->childCount(), 0);
        EXPECT_TRUE(FindObjectsOfType<CoreProbe>(true).empty());
        EXPECT_EQ(t.items, expected);
    }
}
