// The character kit of the game's content: every character's template carries what the story
// drives (controller with its type, tap collider, animator parameters and base states), and
// the animator's states play the skeleton animations: walking, talking (the mouth moves),
// sitting, talking while sitting, magic, facing; the sample scene plays without errors.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/skeleton/AnimatorSkeletonLink.h"
#include "engine/skeleton/BreathAndBlink.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/core/PlayerController.h"
#include "game/core/StaticParams.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using game::PlayerController;
using game::PlayerType;

namespace {

struct Kit {
    const char* path;
    PlayerType type;
    std::vector<const char*> states;  // beside the base states
};
// The order counts: the breathing test takes the first row as the heroine and the second as the
// dragon, whose "Cry" state it plays. Add new characters at the end.
const Kit kKit[] = {
    {"Characters/Pepa/Pepa", PlayerType::pepa, {"MagicSwipe", "Joy", "Wave", "CleanDirt", "Draw"}},
    {"Characters/Dragon/Dragon",
     PlayerType::dragon,
     {"Magic", "Wave", "ipadGet_dino", "ipadLook_dino", "IPadSwipeEndScene", "Cry", "DancingWithBuben"}},
    {"Characters/Friends/Bunny/Bunny", PlayerType::other, {"Joy"}},
    {"Characters/Friends/Hedgehog/Hedgehog", PlayerType::other, {"Joy"}},
    {"Characters/Friends/BearCub/BearCub", PlayerType::other, {"Joy"}},
};

// The skeleton animation on track 0, or "" when the track is empty. This isn't the animator's
// state name: the state "MagicSwipe", for one, plays the animation "Magic".
std::string Playing(GameObject* g) {
    auto e = g->GetComponent<SkeletonAnimation>()->state.GetCurrent(0);
    return e ? e->animationName() : "";
}

// Looks at the templates themselves without instantiating them, so it checks the authored content
// and not what a running character sets up for itself.
TEST(GameCharacterKit, TemplatesCarryWhatTheStoryDrives) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    for (const Kit& k : kKit) {
        SCOPED_TRACE(k.path);
        GameObject* tpl = Resources::LoadTemplate(k.path);
        ASSERT_NE(tpl, nullptr);
        auto* pc = tpl->GetComponent<PlayerController>();
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(pc->playerType, k.type);
        auto* box = tpl->GetComponent<BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        // The box is measured in world units, at 100 px to the unit, so it must be wider than 1.2
        // units.
        EXPECT_GT(box->size.x * 100, 120);  // at least 120 px across for small fingers
        auto* anim = tpl->GetComponent<Animator>();
        ASSERT_TRUE(anim && anim->controller);
        const auto& ctl = *anim->controller;
        const std::pair<const char*, AnimatorParameterType> params[] = {
            {"Walk", AnimatorParameterType::Bool},          {"IdleTalking", AnimatorParameterType::Bool},
            {"sit", AnimatorParameterType::Bool},           {"Magic", AnimatorParameterType::Trigger},
            {"fandomOffset", AnimatorParameterType::Float},
        };
        for (auto& [name, type] : params) {
            int i = ctl.FindParameter(name);
            // A missing parameter gives a negative index, which the cast to size_t below would
            // turn into a huge one, so the test has to stop here.
            ASSERT_GE(i, 0) << name;
            EXPECT_EQ(ctl.parameters[size_t(i)].type, type) << name;
        }
        for (const char* s : {"Idle", "Walk", "Talk", "Sit", "SitTalk"})
            EXPECT_GE(ctl.layers[0].FindState(s), 0) << s;
        for (const char* s : k.states)
            EXPECT_GE(ctl.layers[0].FindState(s), 0) << s;
        // Every state the link names plays an animation the skeleton has.
        auto* link = tpl->GetComponent<AnimatorSkeletonLink>();
        auto* skel = tpl->GetComponent<SkeletonAnimation>();
        ASSERT_TRUE(link && skel && skel->skeletonDataAsset);
        for (auto& s : link->states) {
            // Both ends of a link row are checked: the state must exist in the controller's first
            // layer and the animation in the skeleton.
            EXPECT_GE(ctl.layers[0].FindState(s.state), 0) << s.state;
            EXPECT_NE(skel->skeletonDataAsset->FindAnimation(s.animation), nullptr) << s.animation;
        }
        auto* life = tpl->GetComponent<BreathAndBlink>();
        ASSERT_NE(life, nullptr);
        for (const std::string& a : {life->breathAnimation, life->blinkAnimation})
            EXPECT_NE(skel->skeletonDataAsset->FindAnimation(a), nullptr) << a;
    }
    // Content faults that are only logged during loading fail the test here.
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}

// Takes one heroine through her states in a row. Each step starts from the flags and the state the
// step before left, so the steps can't be reordered or dropped singly.
TEST(GameCharacterKit, StatesPlayTheirAnimationsAndTheMouthMovesWhileTalking) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    GameObject* pepa = Instantiate(Resources::LoadTemplate("Characters/Pepa/Pepa"));
    auto* pc = pepa->GetComponent<PlayerController>();
    auto* anim = pepa->GetComponent<Animator>();
    w.Frames(1);
    EXPECT_EQ(Playing(pepa), "Idle");

    // Runs the world for the given frames and collects the different mouth attachments seen. A
    // missing slot or an empty one adds "", so a mouth that vanishes even for one frame breaks the
    // exact comparisons below.
    auto mouthShapes = [&](int frames) {
        std::set<std::string> seen;
        auto& skeleton = pepa->GetComponent<SkeletonAnimation>()->skeleton();
        for (int i = 0; i < frames; ++i) {
            w.Frames(1);
            auto* mouth = skeleton.FindSlot("mouth");
            seen.insert(mouth && mouth->attachment ? mouth->attachment->name : "");
        }
        return seen;
    };
    EXPECT_EQ(mouthShapes(30), std::set<std::string>{"closed"});
    anim->SetBool("IdleTalking", true);
    EXPECT_EQ(mouthShapes(30), (std::set<std::string>{"open", "closed"}));
    EXPECT_EQ(Playing(pepa), "Talk");
    // The talking flag is still set, so sitting down must lead to "SitTalk"; clearing the flag
    // afterwards leaves plain "Sit".
    pc->SetSit(true);
    w.Frames(2);
    EXPECT_EQ(Playing(pepa), "SitTalk");
    EXPECT_EQ(mouthShapes(30), (std::set<std::string>{"open", "closed"}));
    anim->SetBool("IdleTalking", false);
    w.Frames(2);
    EXPECT_EQ(Playing(pepa), "Sit");

    // Magic is a one-shot: its state ends with its animation and the character sits again.
    pc->SetMagic();
    w.Frames(1);
    EXPECT_TRUE(pc->CheckAnim("MagicSwipe"));
    EXPECT_EQ(Playing(pepa), "Magic");
    // Nothing resets the magic from here: the state has to run out by itself within 3 s.
    ASSERT_TRUE(w.RunUntil([&] { return !pc->CheckAnim("MagicSwipe"); }, 3));
    w.Frames(2);
    EXPECT_EQ(Playing(pepa), "Sit");

    pc->SetSit(false);
    // Walk is given its goal by object name, so the point must exist under that name before the
    // call.
    GameObject* point = GameObject::Create("Far");
    point->transform()->SetPosition({-4, 0, 0});
    pc->Walk("Far");
    w.Frames(2);
    EXPECT_EQ(Playing(pepa), "Walk");
    EXPECT_NEAR(pepa->transform()->eulerAngles().y, 180, 1e-3);  // facing left: a half turn
    ASSERT_TRUE(w.RunUntil([&] { return !pc->WalkCheck(); }, 3));
    w.Frames(1);
    EXPECT_EQ(Playing(pepa), "Idle");
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}

// Every character breathes and blinks while it waits, each in its own time; talking goes on
// under the blinks, and a state that shuts the eyes itself (the heroine's magic, the dragon's
// crying) has them to itself.
TEST(GameCharacterKit, WaitingCharactersBreatheAndBlinkEachInTheirOwnTime) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    // Half the frame rate of the other tests, so the 20 s below take 600 frames instead of 1200.
    constexpr float dt = 1.0f / 30;
    std::vector<GameObject*> cast;
    for (const Kit& k : kKit)
        cast.push_back(Instantiate(Resources::LoadTemplate(k.path)));
    // Goes in last, so that blinks.back() below belongs to the second copy and blinks[0] to the
    // first.
    cast.push_back(Instantiate(Resources::LoadTemplate(kKit[0].path)));  // a second heroine
    auto skeleton = [](GameObject* g) -> Skeleton& {
        return g->GetComponent<SkeletonAnimation>()->skeleton();
    };
    // The "eyes" slot holds an attachment only while the eyes are shut; an empty slot means open
    // eyes.
    auto eyesShut = [&](GameObject* g) { return skeleton(g).FindSlot("eyes")->attachment != nullptr; };
    // Blinks run on track 2, apart from the state animations on track 0. The result is null while
    // that track has nothing on it.
    auto blinkTrack = [](GameObject* g) { return g->GetComponent<SkeletonAnimation>()->state.GetCurrent(2); };

    std::vector<std::vector<int>> blinks(cast.size());
    // The limits start the wrong way round, low at 10 and high at 0, so the first breath scale,
    // which lies near 1, replaces both.
    std::vector<float> lo(cast.size(), 10), hi(cast.size(), 0);
    std::vector<bool> shut(cast.size());
    for (int f = 0; f < 20 * 30; ++f) {
        w.Frames(1, dt);
        for (size_t i = 0; i < cast.size(); ++i) {
            // Counts only the change from open to shut, so a blink lasting several frames is noted
            // once, with the frame it began in. The flag is updated after the test, or no change
            // would ever be seen.
            if (eyesShut(cast[i]) && !shut[i]) blinks[i].push_back(f);
            shut[i] = eyesShut(cast[i]);
            float breath = skeleton(cast[i]).FindBone("breath")->scaleY;
            lo[i] = std::min(lo[i], breath);
            hi[i] = std::max(hi[i], breath);
        }
    }
    for (size_t i = 0; i < cast.size(); ++i) {
        SCOPED_TRACE(cast[i]->name());
        EXPECT_GE(blinks[i].size(), 3u);
        // The breath must swing the bone's height by more than 0.015, so a bone that stands still
        // or barely trembles fails.
        EXPECT_GT(hi[i] - lo[i], 0.015f);
        // Breathing and blinking must leave track 0 alone: the waiting animation still plays there
        // after 20 s.
        EXPECT_EQ(Playing(cast[i]), "Idle");
    }
    // Compares the frames in which the blinks began. Equal lists would mean that both copies blink
    // in step.
    EXPECT_NE(blinks[0], blinks.back()) << "two copies of one character blink at their own times";

    GameObject* pepa = cast[0];
    auto* anim = pepa->GetComponent<Animator>();
    anim->SetBool("IdleTalking", true);
    std::set<std::string> mouths;
    int blinksWhileTalking = 0;
    for (int f = 0; f < 12 * 30; ++f) {
        w.Frames(1, dt);
        auto* mouth = skeleton(pepa).FindSlot("mouth");
        mouths.insert(mouth->attachment ? mouth->attachment->name : "");
        // shut[0] carries over from the loop above, so eyes already shut when the talking starts
        // aren't counted as a new blink.
        if (eyesShut(pepa) && !shut[0]) ++blinksWhileTalking;
        shut[0] = eyesShut(pepa);
    }
    EXPECT_EQ(mouths, (std::set<std::string>{"open", "closed"}));
    EXPECT_GE(blinksWhileTalking, 1);
    // Ends the talking first, so that the magic below starts from a heroine who only waits.
    anim->SetBool("IdleTalking", false);

    struct FaceState {
        GameObject* who;
        const char* state;
    } owners[] = {{pepa, "MagicSwipe"}, {cast[1], "Cry"}};
    for (auto& o : owners) {
        SCOPED_TRACE(o.state);
        auto* a = o.who->GetComponent<Animator>();
        // Enters the state directly, without the trigger and the transitions that lead to it in
        // play.
        a->Play(o.state);
        w.Frames(1, dt);
        bool shutByState = false;
        // The loop ends only when the animator leaves the state by itself, so a state added to the
        // list must be a one-shot.
        while (a->GetCurrentAnimatorStateInfo(0).IsName(o.state)) {
            // With the blink track empty throughout, shut eyes seen in this loop can come only
            // from the state's own animation.
            ASSERT_EQ(blinkTrack(o.who), nullptr);
            shutByState |= eyesShut(o.who);
            w.Frames(1, dt);
        }
        // Also fails if the state was never entered, since the loop then doesn't run at all.
        EXPECT_TRUE(shutByState);
        ASSERT_TRUE(w.RunUntil([&] { return blinkTrack(o.who) != nullptr; }, 8, dt))
            << "blinking again after it";
    }
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}

TEST(GameCharacterKit, FriendsFreezeUnderTheirIce) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    GameObject* bunny = Instantiate(Resources::LoadTemplate("Characters/Friends/Bunny/Bunny"));
    Transform* ice = bunny->transform()->Find("FreezeCharacterR");
    ASSERT_NE(ice, nullptr);
    EXPECT_FALSE(ice->gameObject()->activeSelf());
    // The ice is inactive in the template and has to be switched on before its animator can run.
    ice->gameObject()->SetActive(true);
    auto* sprite = ice->gameObject()->GetComponent<SpriteRenderer>();
    w.Frames(1);
    // Switching the ice on must not show it yet; only the "freeze" flag fades it in.
    EXPECT_EQ(sprite->color.a, 0.0f);
    ice->gameObject()->GetComponent<Animator>()->SetBool("freeze", true);
    // 90 frames are 1.5 s, the time allowed for each fade. The way in needs to pass 0.8, while the
    // way out must end at exactly 0.
    w.Frames(90);
    EXPECT_GT(sprite->color.a, 0.8f);
    ice->gameObject()->GetComponent<Animator>()->SetBool("freeze", false);
    w.Frames(90);
    EXPECT_EQ(sprite->color.a, 0.0f);
}

TEST(GameCharacterKit, FireworksBurstAtTheScreenCentre) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    // The camera stands off the origin, so a burst left at (0, 0) would be noticed. The burst
    // takes the camera's x and y but lies at z = 0, not at the camera's -10.
    cam->transform()->SetPosition({1, 2, -10});
    cam->AddComponent<Camera>();
    game::StaticParams::PushEffectFireworks();
    GameObject* burst = nullptr;
    // The effect is looked up by part of its name, since the call above hands nothing back here.
    // Entries of the snapshot are checked for null before use.
    for (GameObject* g : AllObjectsSnapshot())
        if (g && g->name().find("EffectsFireworks") != std::string::npos) burst = g;
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->transform()->position() == Vector3(1, 2, 0));
    w.Frames(10);
    EXPECT_GT(burst->GetComponent<ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}

TEST(GameCharacterKit, SampleScenePlaysWithoutErrors) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    Graphics::SetDrawInterval(60);  // a long look; drawing every frame is not the point
    ASSERT_TRUE(SceneManager::LoadScene("SampleCharacters"));
    w.Frames(2);
    auto players = FindObjectsOfType<PlayerController>();
    EXPECT_EQ(players.size(), 5u);
    PlayerController* pepa = nullptr;
    // Picks the heroine by type, so the test doesn't depend on what the scene calls her or on the
    // order of the search.
    for (auto* p : players)
        if (p->playerType == PlayerType::pepa) pepa = p;
    ASSERT_NE(pepa, nullptr);
    // Sitting, talking (as long as the voice clips last), then walking to the point.
    w.RunUntil([&] { return std::fabs(pepa->transform()->position().x - -1.3f) < 0.01f; }, 40);
    // The wait above may run out after 40 s without failing; this check then fails and shows how
    // far she got.
    EXPECT_NEAR(pepa->transform()->position().x, -1.3f, 0.01f);
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
    // Exceptions are logged under a type of their own, so the count of errors doesn't include
    // them.
    EXPECT_EQ(w.log.Count(LogType::Exception), 0);
}

}  // namespace
