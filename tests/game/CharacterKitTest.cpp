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
    const char* magicState;
};
const Kit kKit[] = {
    {"Characters/Pepa/Pepa", PlayerType::pepa, "MagicSwipe"},
    {"Characters/Dragon/Dragon", PlayerType::dragon, "Magic"},
    {"Characters/Friends/Bunny/Bunny", PlayerType::other, "Joy"},
    {"Characters/Friends/Hedgehog/Hedgehog", PlayerType::other, "Joy"},
    {"Characters/Friends/BearCub/BearCub", PlayerType::other, "Joy"},
};

std::string Playing(GameObject* g) {
    auto e = g->GetComponent<SkeletonAnimation>()->state.GetCurrent(0);
    return e ? e->animationName() : "";
}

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
            ASSERT_GE(i, 0) << name;
            EXPECT_EQ(ctl.parameters[size_t(i)].type, type) << name;
        }
        for (const char* s : {"Idle", "Walk", "Talk", "Sit", "SitTalk", k.magicState})
            EXPECT_GE(ctl.layers[0].FindState(s), 0) << s;
        // Every state the link names plays an animation the skeleton has.
        auto* link = tpl->GetComponent<AnimatorSkeletonLink>();
        auto* skel = tpl->GetComponent<SkeletonAnimation>();
        ASSERT_TRUE(link && skel && skel->skeletonDataAsset);
        for (auto& s : link->states) {
            EXPECT_GE(ctl.layers[0].FindState(s.state), 0) << s.state;
            EXPECT_NE(skel->skeletonDataAsset->FindAnimation(s.animation), nullptr) << s.animation;
        }
    }
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}

TEST(GameCharacterKit, StatesPlayTheirAnimationsAndTheMouthMovesWhileTalking) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    GameObject* pepa = Instantiate(Resources::LoadTemplate("Characters/Pepa/Pepa"));
    auto* pc = pepa->GetComponent<PlayerController>();
    auto* anim = pepa->GetComponent<Animator>();
    w.Frames(1);
    EXPECT_EQ(Playing(pepa), "Idle");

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
    ASSERT_TRUE(w.RunUntil([&] { return !pc->CheckAnim("MagicSwipe"); }, 3));
    w.Frames(2);
    EXPECT_EQ(Playing(pepa), "Sit");

    pc->SetSit(false);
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

TEST(GameCharacterKit, FriendsFreezeUnderTheirIce) {
    testing_support::TestWorld w(game_test::BuiltGameWorld());
    GameObject* bunny = Instantiate(Resources::LoadTemplate("Characters/Friends/Bunny/Bunny"));
    Transform* ice = bunny->transform()->Find("FreezeCharacterR");
    ASSERT_NE(ice, nullptr);
    EXPECT_FALSE(ice->gameObject()->activeSelf());
    ice->gameObject()->SetActive(true);
    auto* sprite = ice->gameObject()->GetComponent<SpriteRenderer>();
    w.Frames(1);
    EXPECT_EQ(sprite->color.a, 0.0f);
    ice->gameObject()->GetComponent<Animator>()->SetBool("freeze", true);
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
    cam->transform()->SetPosition({1, 2, -10});
    cam->AddComponent<Camera>();
    game::StaticParams::PushEffectFireworks();
    GameObject* burst = nullptr;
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
    for (auto* p : players)
        if (p->playerType == PlayerType::pepa) pepa = p;
    ASSERT_NE(pepa, nullptr);
    // Sitting, talking (as long as the voice clips last), then walking to the point.
    w.RunUntil([&] { return std::fabs(pepa->transform()->position().x - -1.3f) < 0.01f; }, 40);
    EXPECT_NEAR(pepa->transform()->position().x, -1.3f, 0.01f);
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
    EXPECT_EQ(w.log.Count(LogType::Exception), 0);
}

}  // namespace
