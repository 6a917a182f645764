/*
 * Checks the Animator with controllers and clips from the "anim" fixture folder. A test first
 * creates a world over that folder, because MakeHero loads its controller from there. It then sets
 * parameters or calls Play, lets the world run in steps of kDt, and reads back the current state,
 * its normalized time and the values the clips wrote to the hero's objects. Parameters and play
 * time carry over from one step to the next, so the order within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "tests/support/ModuleWorld.h"

using namespace engine;
using testing_support::FixturesDir;
using testing_support::ModuleWorld;
using testing_support::Seconds;
using testing_support::TestWorld;
using testing_support::Tinted;

namespace {

// The expected figures fit a step of 0.05 s: one frame takes Walk from 0.3 to 0.35.
constexpr float kDt = testing_support::kModuleDt;

TestWorld AnimWorld() {
    return ModuleWorld(FixturesDir() / "anim");
}

// Plain pointers to what MakeHero created; the struct owns nothing and is of use only while those
// objects live.
struct Hero {
    GameObject* root;
    Transform* arm;
    GameObject* glow;
    Camera* cam;
    Tinted* tint;
    Animator* anim;
};

// The children and components that the clips write to are in place before the controller is set.
Hero MakeHero() {
    Hero h{};
    h.root = GameObject::Create("Hero");
    h.tint = h.root->AddComponent<Tinted>();
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(h.root->transform(), false);
    h.arm = arm->transform();
    h.glow = GameObject::Create("Glow");
    h.glow->transform()->SetParent(h.root->transform(), false);
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetParent(h.root->transform(), false);
    h.cam = cam->AddComponent<Camera>();
    h.anim = h.root->AddComponent<Animator>();
    h.anim->SetController(Resources::Load<AnimatorController>("Anim/Hero"));
    return h;
}

// Reads layer 0; the name is empty for an animator without a controller.
std::string Current(const Animator* a) {
    return a->GetCurrentAnimatorStateInfo(0).name;
}

}  // namespace

TEST(Animator, TransitionsFollowTheirConditions) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    ASSERT_NE(h.anim->controller, nullptr);
    EXPECT_EQ(Current(h.anim), "Idle");
    struct Step {
        const char* what;
        std::function<void(Animator*)> set;
        float seconds;
        const char* expected;
    };
    // Each step starts in the state the previous one left, with its parameters still set. Walk at
    // pace 3 becomes Run, pace 1 leads back to Walk, and clearing the bool leads on to Idle, so
    // rows cannot be moved freely.
    std::vector<Step> steps = {
        {"bool if", [](Animator* a) { a->SetBool("Walk", true); }, kDt, "Walk"},
        {"float greater", [](Animator* a) { a->SetFloat("pace", 3); }, kDt, "Run"},
        {"float less", [](Animator* a) { a->SetFloat("pace", 1); }, kDt, "Walk"},
        {"bool ifNot", [](Animator* a) { a->SetBool("Walk", false); }, kDt, "Idle"},
        {"int equals", [](Animator* a) { a->SetInteger("mood", 3); }, kDt, "Happy"},
        // Exit time 0.5 of a looping 2 s state: conditions hold at once, the exit waits 1 s.
        {"before the exit time", [](Animator* a) { a->SetInteger("mood", 0); }, 0.9f, "Happy"},
        {"at the exit time", [](Animator*) {}, 0.15f, "Idle"},
    };
    for (auto& s : steps) {
        s.set(h.anim);
        // The last two rows add up to 0.9 + 0.15 = 1.05 s, just past the exit at 0.5 of 2 s.
        Seconds(w, s.seconds);
        EXPECT_EQ(Current(h.anim), s.expected) << s.what;
    }
}

TEST(Animator, TriggersAreConsumedAndOneShotStatesEndByThemselves) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    h.anim->SetTrigger("Magic");
    // A trigger that is set but not yet used reads as a true bool.
    EXPECT_TRUE(h.anim->GetBool("Magic"));
    w.Frames(1, kDt);
    EXPECT_EQ(Current(h.anim), "Wave");
    EXPECT_FALSE(h.anim->GetBool("Magic")) << "the transition consumed the trigger";

    // Wave does not loop and has no transition of its own: it returns to the default state.
    Seconds(w, 0.9f);
    EXPECT_EQ(Current(h.anim), "Wave");
    // The figures fit 0.9 s spent in Wave: y at 2 a second gives 1.8, and alpha falling from 1
    // gives 0.1.
    EXPECT_NEAR(h.root->transform()->localPosition().y, 1.8f, 1e-3);
    EXPECT_NEAR(h.tint->color.a, 0.1f, 1e-3);
    // About 0.1 s of Wave is left, two frames of 0.05 s, so the limit of 0.2 s leaves some slack.
    EXPECT_TRUE(w.RunUntil([&] { return Current(h.anim) == "Idle"; }, 0.2f, kDt));
    Seconds(w, 0.5f);
    EXPECT_EQ(Current(h.anim), "Idle") << "a consumed trigger does not fire again";

    h.anim->SetTrigger("Magic");
    // No frame runs between setting and resetting, so no transition gets to see the trigger.
    h.anim->ResetTrigger("Magic");
    Seconds(w, 0.2f);
    EXPECT_EQ(Current(h.anim), "Idle");

    // Play, then wait while the state is current: the wait ends.
    h.anim->Play("Wave");
    // The limit of 2 s turns a state that never ends into a failure instead of an endless wait.
    EXPECT_TRUE(w.RunUntil([&] { return !h.anim->GetCurrentAnimatorStateInfo(0).IsName("Wave"); }, 2, kDt));
}

TEST(Animator, ExitTimeOfAOneShotStateAndStatesThatStay) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    h.anim->SetBool("Walk", true);  // so that Walk stays
    h.anim->Play("Bow");
    Seconds(w, 0.45f);
    EXPECT_EQ(Current(h.anim), "Bow");
    // Bow gives way to Walk between 0.45 s and 0.55 s of play.
    Seconds(w, 0.1f);
    EXPECT_EQ(Current(h.anim), "Walk");

    // A one-shot state with a transition of its own stays current past its end.
    h.anim->Play("Pose");
    Seconds(w, 1.5f);
    AnimatorStateInfo info = h.anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Pose"));
    // Normalized time is not held at 1: 1.5 s over a length of 1 s gives 1.5, although the pose
    // itself stops at the last frame.
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-3);
    EXPECT_FLOAT_EQ(info.length, 1);
    EXPECT_NEAR(h.root->transform()->localPosition().y, 2, 1e-5) << "held at its last frame";
}

TEST(Animator, PlaySwitchesAtOnceAndUnknownNamesOnlyWarn) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    w.Frames(2, kDt);
    h.anim->SetBool("Walk", true);
    h.anim->Play("Walk", 0, 0.5f);
    // No frame has run since Play, so this shows that the state and its start time of 0.5 apply at
    // once.
    AnimatorStateInfo info = h.anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    // A state also answers to its name with the layer's name in front.
    EXPECT_TRUE(info.IsName("Base Layer.Walk"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_TRUE(h.anim->HasState(0, "Run"));
    EXPECT_FALSE(h.anim->HasState(0, "Fly"));
    // A layer that does not exist answers false.
    EXPECT_FALSE(h.anim->HasState(1, "Run"));

    int before = w.log.Count(LogType::Warning);
    h.anim->Play("Fly");
    h.anim->Play("Fly");
    h.anim->SetBool("Jump", true);
    h.anim->SetBool("Jump", true);
    h.anim->SetFloat("Walk", 1);  // wrong type
    h.anim->Play("Walk", 3);
    // Six calls give four warnings: the repeated "Fly" and the repeated "Jump" warn once each, and
    // the wrong type and the layer 3 add one each.
    EXPECT_EQ(w.log.Count(LogType::Warning), before + 4);
    EXPECT_TRUE(w.log.Contains("no state \"Fly\""));
    EXPECT_EQ(Current(h.anim), "Walk");
    w.Frames(1, kDt);
    // Walk moves x by 1 a second, so one frame of 0.05 s after the start at 0.5 gives 0.55; the
    // refused calls did not disturb its play time.
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.55f, 1e-4);
}

TEST(Animator, WritesPlacementColourActivityAndCameraSize) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    // With the bool left false, the transition to Idle would end Walk on the next frame.
    h.anim->SetBool("Walk", true);
    h.anim->Play("Walk");
    Seconds(w, 0.25f);
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.25f, 1e-4);
    // A quarter of a second at 90 degrees a second gives 22.5.
    EXPECT_NEAR(h.arm->localEulerAngles().z, 22.5f, 1e-3);
    EXPECT_NEAR(h.arm->localEulerAngles().y, 0, 1e-3);
    EXPECT_TRUE(h.glow->activeSelf());
    EXPECT_NEAR(h.cam->orthographicSize, 4.5f, 1e-4);
    // Play time is now 0.25 + 0.35 = 0.6 s, which puts the z turn at 90 * 0.6 = 54 degrees.
    Seconds(w, 0.35f);
    EXPECT_FALSE(h.glow->activeSelf());
    Vector3 e = h.arm->localEulerAngles();
    EXPECT_NEAR(e.y, 180, 1e-3) << "a keyed y turn keeps the z keys";
    // DeltaAngle takes the shortest way round, so an angle that differs by a full turn still
    // counts as equal.
    EXPECT_NEAR(Mathf::DeltaAngle(e.z, 54), 0, 1e-2);

    // Speed and update mode.
    h.anim->Play("Walk");
    h.anim->speed = 2;
    // Play went back to the start, so 0.2 s at double speed gives 0.4.
    Seconds(w, 0.2f);
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.4f, 1e-4);
    Time::SetTimeScale(0);
    Seconds(w, 0.2f);
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.4f, 1e-4);
    h.anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    // The time scale is still 0, but unscaled time goes on: another 0.2 * 2 brings x from 0.4 to
    // 0.8.
    Seconds(w, 0.2f);
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.8f, 1e-4);
}

TEST(Animator, DisabledAnimatorNeitherAdvancesNorWrites) {
    TestWorld w = AnimWorld();
    Hero h = MakeHero();
    h.anim->SetBool("Walk", true);
    h.anim->Play("Walk");
    Seconds(w, 0.3f);
    h.anim->SetEnabled(false);
    // These values differ from what Walk would write, so any write by the disabled animator would
    // be noticed.
    h.root->transform()->SetLocalPosition({-3, -0.89f, -10});
    h.cam->orthographicSize = 2.8f;
    Seconds(w, 0.5f);
    EXPECT_TRUE(h.root->transform()->localPosition() == Vector3(-3, -0.89f, -10));
    EXPECT_FLOAT_EQ(h.cam->orthographicSize, 2.8f);
    EXPECT_NEAR(h.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4);

    h.anim->SetEnabled(true);
    w.Frames(1, kDt);
    // The animator resumes where it stopped: 0.3 plus one frame, without the 0.5 s that passed
    // while it was disabled.
    EXPECT_NEAR(h.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.35f, 1e-4);
    EXPECT_NEAR(h.root->transform()->localPosition().x, 0.35f, 1e-4);

    // An inactive object's animator is frozen as well.
    h.root->SetActive(false);
    Seconds(w, 0.5f);
    h.root->SetActive(true);
    // Read before another frame runs, so only time counted during the inactive spell could have
    // changed it.
    EXPECT_NEAR(h.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.35f, 1e-4);
}

TEST(Animator, RegisteredPropertiesExtendWhatClipsKey) {
    TestWorld w = AnimWorld();
    // The setters registered below stay in a static registry that this test does not clear, so
    // they write to statics, which outlive the test.
    static std::string icon;
    static float glow = -1;
    AnimatedProperty iconProp;
    iconProp.resourceType = typeid(TextAsset);
    // Binding gives a setter for one object; the setter must cope with a null resource, which it
    // records as "none".
    iconProp.bindObject = [](GameObject*) {
        return [](const std::shared_ptr<Resource>& r) { icon = r ? r->name : "none"; };
    };
    AnimatedProperties::Register("test.icon", iconProp);
    AnimatedProperty glowProp;
    glowProp.bindFloat = [](GameObject* g) -> std::function<void(float)> {
        // An empty function tells that this object has no such property; only "Lamp" gets a
        // setter.
        if (g->name() != "Lamp") return {};
        return [](float v) { glow = v; };
    };
    AnimatedProperties::Register("test.glow", glowProp);

    GameObject* lamp = GameObject::Create("Lamp");
    auto* a = lamp->AddComponent<Animator>();
    a->SetController(Resources::Load<AnimatorController>("Anim/Icons"));
    Seconds(w, 0.25f);
    EXPECT_EQ(icon, "IconA");
    EXPECT_NEAR(glow, 2.5f, 1e-4);
    Seconds(w, 0.5f);
    EXPECT_EQ(icon, "IconB");
    // The number is blended between keys, 10 a second from 2.5 at 0.25 s to 7.5 at 0.75 s, while
    // the icon can only switch from one resource to the next.
    EXPECT_NEAR(glow, 7.5f, 1e-4);
}

TEST(Animator, LoadsFromTemplatesAndSurvivesBadControllers) {
    TestWorld w = AnimWorld();
    GameObject* tpl = Resources::LoadTemplate("Anim/HeroPrefab");
    ASSERT_NE(tpl, nullptr);
    auto* fromFile = tpl->GetComponent<Animator>();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_FLOAT_EQ(fromFile->speed, 2);
    EXPECT_EQ(fromFile->updateMode, AnimatorUpdateMode::UnscaledTime);
    // The copy must bring its controller along, since the test sets none on it.
    GameObject* copy = Instantiate(tpl);
    auto* a = copy->GetComponent<Animator>();
    ASSERT_NE(a->controller, nullptr);
    a->SetBool("Walk", true);
    w.Frames(1, kDt);
    EXPECT_EQ(Current(a), "Walk");

    // A controller that cannot be used loads as null, and the log names its file.
    EXPECT_EQ(Resources::Load<AnimatorController>("Anim/Broken"), nullptr);
    EXPECT_TRUE(w.log.Contains("Broken.controller.json"));
    EXPECT_TRUE(w.log.Contains("Missing"));
    GameObject* g = GameObject::Create("Plain");
    // Without a controller, Play, SetTrigger and the frames that follow must leave the animator in
    // no state and only log.
    auto* none = g->AddComponent<Animator>();
    none->Play("Idle");
    none->SetTrigger("Magic");
    w.Frames(2, kDt);
    EXPECT_EQ(Current(none), "");
    EXPECT_TRUE(w.log.Contains("no controller"));
}
