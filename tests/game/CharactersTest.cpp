// Characters: walking at a fixed speed with facing and walk queues, scaling walks (and the
// size step without a length), talking through the voice queue and through Talker, the
// random animator speed of the other characters, the small tappable characters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/core/GameController.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/core/Talker.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using game::PlayerController;
using game::PlayerType;
using game::WalkDirection;
using game_test::Clip;
using game_test::GameContent;
using game_test::GameWorld;
using game_test::Point;

namespace {

const std::vector<Clip> kLines = {
    {game_test::kEnglish, "hp - 13 ", 0.3},
    {game_test::kEnglish, "hp - 20 ", 0.2},
};

PlayerController* MakeCharacter(const std::string& name, PlayerType type, Vector2 at) {
    GameObject* g = GameObject::Create(name);
    g->SetActive(false);  // fields first; the controller wakes with them
    g->transform()->SetPosition(at);
    g->AddComponent<Animator>()->SetController(Resources::Load<AnimatorController>("Game/Character"));
    auto* pc = g->AddComponent<PlayerController>();
    pc->playerType = type;
    g->SetActive(true);
    return pc;
}

float FacingY(const PlayerController* pc) {
    return pc->transform()->eulerAngles().y;
}

TEST(GameCharacters, WalksAtFixedSpeedFacingTheWayAndTurns) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content));
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {0, -1});
    Point("Far", -9, -1);
    Point("Near", 3, -1);

    pepa->Walk("Far");
    EXPECT_NEAR(FacingY(pepa), 180, 1e-3);
    int frames = 0;
    while (pepa->WalkCheck() && frames < 300) {
        w.Frames(1);
        ++frames;
        if (pepa->WalkCheck()) {
            EXPECT_TRUE(pepa->animPlayer->GetBool("Walk"));
        } else {
            EXPECT_FALSE(pepa->animPlayer->GetBool("Walk"));  // in the frame of arrival
        }
    }
    EXPECT_NEAR(frames, 120, 1);  // 9 units at 4.5 per second
    EXPECT_EQ(pepa->transform()->position().x, -9.0f);
    w.Frames(1);
    EXPECT_TRUE(pepa->CheckAnim("Idle"));

    // A queued point follows the first; the character faces each leg of the way.
    Point("Back", -10, -1);
    pepa->Walk("Back");
    pepa->WalkAddQueue("Near");
    EXPECT_NEAR(FacingY(pepa), 180, 1e-3);
    ASSERT_TRUE(w.RunUntil([&] { return pepa->transform()->position().x == -10.0f; }, 3));
    EXPECT_NEAR(FacingY(pepa), 0, 1e-3);  // turned in the frame it reached the first point
    EXPECT_TRUE(pepa->WalkCheck());
    ASSERT_TRUE(w.RunUntil([&] { return !pepa->WalkCheck(); }, 5));
    EXPECT_EQ(pepa->transform()->position().x, 3.0f);

    const std::pair<WalkDirection, float> turns[] = {
        {WalkDirection::inverse, 180}, {WalkDirection::inverse, 0}, {WalkDirection::left, 180},
        {WalkDirection::none, 180},    {WalkDirection::right, 0},   {WalkDirection::none, 0},
    };
    for (auto& [direction, y] : turns) {
        pepa->WalkStop(direction);
        EXPECT_NEAR(FacingY(pepa), y, 1e-3) << static_cast<int>(direction);
        EXPECT_FALSE(pepa->WalkCheck());
    }
    pepa->Walk("NoSuchPoint");  // a content error: logged, no walk
    EXPECT_FALSE(pepa->WalkCheck());
    EXPECT_TRUE(w.log.Contains("NoSuchPoint"));
}

TEST(GameCharacters, ScalingWalkSpreadsTheSizeOverItsLength) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content));
    PlayerController* dragon = MakeCharacter("Dragon", PlayerType::dragon, {0, 0});
    Point("Dragon_1", 9, 0);
    Point("Dragon_2", 0, 0);

    dragon->Walk("Dragon_1", 0.5f);
    EXPECT_FLOAT_EQ(dragon->distanseForScale, 9);
    ASSERT_TRUE(w.RunUntil([&] { return !dragon->WalkCheck(); }, 5));
    // 2 s at 1/9 per second for the size (x and y together, so each by 1/(9√2)); it arrives
    // before reaching half its size and keeps that size.
    const float perSecond = 1.0f / (9 * std::sqrt(2.0f));
    float arrived = dragon->transform()->localScale().x;
    EXPECT_NEAR(arrived, 1 - 2 * perSecond, 0.01f);
    EXPECT_EQ(dragon->transform()->localScale().y, arrived);
    w.Frames(10);
    EXPECT_EQ(dragon->transform()->localScale().x, arrived);

    // A plain walk keeps the older length, so the size comes back at that rate.
    dragon->Walk("Dragon_2");
    w.Frames(60);
    EXPECT_FLOAT_EQ(dragon->distanseForScale, 9);
    EXPECT_NEAR(dragon->transform()->localScale().x, arrived + perSecond, 0.01f);
    ASSERT_TRUE(w.RunUntil([&] { return !dragon->WalkCheck(); }, 5));
    EXPECT_NEAR(dragon->transform()->localScale().x, 1.0f, 0.01f);
    EXPECT_LE(dragon->transform()->localScale().x, 1.0f);
}

TEST(GameCharacters, SizeStepWithoutALengthSnapsAndNeverGoesNaN) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content));
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {2, 0});
    Point("Here", 2, 0);
    Point("There", 5, 0);

    pepa->Walk("Here", 0.5f);  // a walk of length 0
    EXPECT_EQ(pepa->distanseForScale, 0.0f);
    w->Step(0);  // and a frame of no time
    Vector3 s = pepa->transform()->localScale();
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.y, 0.5f);
    EXPECT_FALSE(pepa->WalkCheck());

    pepa->Walk("There", 2.0f);
    ASSERT_GT(pepa->distanseForScale, 0);
    w->Step(0);
    s = pepa->transform()->localScale();
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_EQ(s.x, 0.5f);  // no time, no change
    EXPECT_EQ(s.z, 1.0f);
    w.Frames(1);
    EXPECT_GT(pepa->transform()->localScale().x, 0.5f);
}

TEST(GameCharacters, TalkDelayedReportsTheLineWhilePlaying) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    GameObject::Create("Sounds")->AddComponent<game::SoundEffectsController>();
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {0, 0});

    EXPECT_TRUE(pepa->TalkDelayed("hp - 13 "));
    EXPECT_TRUE(pepa->TalkDelayed("hp - 13 "));  // a second poll in the frame queues nothing
    EXPECT_EQ(game::SoundEffectsController::list_PlayQueue->size(), 1u);
    int frames = 0;
    while (pepa->TalkDelayed("hp - 13 ") && frames < 100) {
        EXPECT_TRUE(pepa->animPlayer->GetBool("IdleTalking"));
        w.Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 18, 2);
    EXPECT_FALSE(pepa->animPlayer->GetBool("IdleTalking"));
    EXPECT_EQ(pepa->soundHash, 0);

    EXPECT_FALSE(pepa->TalkDelayed("no such line"));
    EXPECT_EQ(pepa->soundHash, 0);
}

// The scene script's Say: a new line cuts the heroine's line that plays (one said through
// an earlier Say or her own polling) and is heard to its end; Say returns when it ends.
TEST(GameCharacters, SayCutsTheLineThatPlaysAndIsHeardToItsEnd) {
    using SEC = game::SoundEffectsController;
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    GameObject::Create("Sounds")->AddComponent<SEC>();
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {0, 0});
    auto* gc = GameObject::Create("Controller")->AddComponent<game::GameController>();
    w.Frames(1);
    const int longLine = SEC::SelectSingle("hp - 13 ")->GetHashCode();
    const int shortLine = SEC::SelectSingle("hp - 20 ")->GetHashCode();

    for (bool byPolling : {false, true}) {
        SCOPED_TRACE(byPolling ? "her own polling" : "an earlier Say");
        if (byPolling)
            pepa->TalkDelayed("hp - 13 ");
        else
            gc->StartCoroutine(gc->Say("hp - 13 "));
        w.Frames(5);
        ASSERT_EQ(pepa->soundHash, longLine);
        engine::RoutineHandle say = gc->StartCoroutine(gc->Say("hp - 20 "));
        EXPECT_EQ(pepa->soundHash, shortLine);
        EXPECT_TRUE(SEC::IsThisClipEnded(shortLine));  // playing
        int frames = 0;
        while (say.IsRunning() && frames < 100) {
            w.Frames(1);
            ++frames;
        }
        EXPECT_NEAR(frames, 12, 2);  // the whole 0.2 s line
        EXPECT_FALSE(SEC::IsThisClipEnded(longLine));
    }
}

TEST(GameCharacters, TalkerLinesDriveTheTalkingFlag) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    GameObject::Create("Sounds")->AddComponent<game::SoundEffectsController>();
    GameObject::Create("Talker")->AddComponent<game::Talker>();
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {0, 0});
    PlayerController* dragon = MakeCharacter("Dragon", PlayerType::dragon, {3, 0});

    pepa->TalkQueue("hp - 20 ", false);
    EXPECT_TRUE(pepa->amITalkingSomethingNow);
    EXPECT_TRUE(pepa->animPlayer->GetBool("IdleTalking"));
    EXPECT_FALSE(dragon->amITalkingSomethingNow);
    ASSERT_TRUE(w.RunUntil([&] { return !pepa->amITalkingSomethingNow; }, 1));
    EXPECT_FALSE(pepa->animPlayer->GetBool("IdleTalking"));
    EXPECT_TRUE(pepa->list_TalkQueue.empty());

    // A refused repeat leaves nothing pending, so the dragon's line of that name does not
    // make her talk later.
    pepa->TalkQueue("hp - 20 ", true);
    EXPECT_TRUE(pepa->list_TalkQueue.empty());
    dragon->TalkQueue("hp - 20 ", false);
    EXPECT_TRUE(dragon->amITalkingSomethingNow);
    EXPECT_FALSE(pepa->amITalkingSomethingNow);

    // Several names: never the one chosen last time.
    game::StaticParams::isSound(false);
    std::string last;
    for (int i = 0; i < 8; ++i) {
        pepa->TalkQueue(std::vector<std::string>{"hp - 13 ", "hp - 20 "}, false);
        EXPECT_NE(pepa->lastPhrase, last);
        last = pepa->lastPhrase;
    }
    EXPECT_FALSE(pepa->amITalkingSomethingNow);  // silent lines finish at once
}

TEST(GameCharacters, OtherCharactersVaryTheirAnimatorSpeed) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content));
    PlayerController* bunny = MakeCharacter("Bunny", PlayerType::other, {0, 0});
    PlayerController* pepa = MakeCharacter("Pepa", PlayerType::pepa, {0, 0});
    float first = bunny->animPlayer->speed;
    EXPECT_GE(first, 0.6f);
    EXPECT_LE(first, 1.5f);
    EXPECT_EQ(pepa->animPlayer->speed, 1.0f);
    for (auto* pc : {bunny, pepa}) {
        float offset = pc->animPlayer->GetFloat("fandomOffset");
        EXPECT_GE(offset, 0.0f);
        EXPECT_LE(offset, 1.0f);
    }
    bool changed = false;
    for (int i = 0; i < 6 * 60 && !changed; ++i) {
        w.Frames(1);
        changed = bunny->animPlayer->speed != first;
        EXPECT_GE(bunny->animPlayer->speed, 0.6f);
        EXPECT_LE(bunny->animPlayer->speed, 1.5f);
    }
    EXPECT_TRUE(changed);
}

TEST(GameCharacters, TapsOnSmallCharacters) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 4.5f;  // 10 px per unit on the 160×90 screen
    auto small = [](game::CharacterType type, Vector2 at) {
        PlayerController* pc = MakeCharacter("Small", PlayerType::other, at);
        pc->gameObject()->AddComponent<BoxCollider2D>()->size = {1, 1};
        pc->gameObject()->AddComponent<game::SmallPlayersController>()->CurrentCharacterType = type;
        return pc;
    };
    PlayerController* crab = small(game::CharacterType::Crab, {0, 0});
    PlayerController* fox = small(game::CharacterType::Fox, {5, 0});
    Point("CrabWalkPos1", -1, 0);
    Point("CrabWalkPos2", 1, 0);
    w.Frames(1);
    EXPECT_EQ(crab->gameObject()->name(), "Crab");
    EXPECT_EQ(fox->gameObject()->name(), "Fox");

    auto tap = [&](Vector2 world) {
        Vector2 px{80 + world.x * 10, 45 + world.y * 10};
        w->input.Queue(InputEvent(InputEvent::PointerDown, px));
        w.Frames(1);
        w->input.Queue(InputEvent(InputEvent::PointerUp, px));
        w.Frames(1);
    };
    tap(crab->transform()->position());
    EXPECT_TRUE(crab->WalkCheck());
    EXPECT_FALSE(fox->CheckAnim("OnClick"));
    ASSERT_TRUE(w.RunUntil([&] { return !crab->WalkCheck(); }, 2));
    EXPECT_EQ(crab->transform()->position().x, 1.0f);
    tap(crab->transform()->position());
    ASSERT_TRUE(w.RunUntil([&] { return !crab->WalkCheck(); }, 2));
    EXPECT_EQ(crab->transform()->position().x, -1.0f);

    tap(fox->transform()->position());
    EXPECT_TRUE(fox->CheckAnim("OnClick"));
}

}  // namespace
