// The dialogue queue: lines in order with their events, used phrases, stopping, silent lines,
// random lines without direct repeats.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/core/Talker.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using game::Talker;
using game_test::Clip;
using game_test::GameContent;
using game_test::GameWorld;

namespace {

// Queues short lines on a talker and checks the order, the frames and the number of its start and
// finish events. NewScene builds the sound controller and the talker; an Events object then
// listens to the static talk events and writes each down with its frame number. Tests with sound
// step frames until isTalkingNow falls, while silent lines run through inside the queueing call.
// Events is declared after the world, so it stops listening before the world is torn down.
const std::vector<Clip> kLines = {
    {game_test::kEnglish, "hp - 1 ", 0.2},
    {game_test::kEnglish, "hp - 2 ", 0.2},
    {game_test::kEnglish, "hp - 3 ", 0.2},
};

struct Events {
    std::vector<std::string> seen;  // "start hp - 1 @frame"
    // Kept as members so the destructor can remove the same handlers it added. They capture this,
    // so an Events object must stay where it was made and not be copied.
    Talker::TalkEvent started{[this](Talker::TalkParams p) { Add("start", p); }};
    Talker::TalkEvent finished{[this](Talker::TalkParams p) { Add("finish", p); }};
    Events() {
        Talker::OnTalkStarted() += started;
        Talker::OnTalkFinished() += finished;
    }
    // The events are static and outlive this object; a handler left behind would write into a
    // destroyed list.
    ~Events() {
        Talker::OnTalkStarted() -= started;
        Talker::OnTalkFinished() -= finished;
    }
    void Add(const char* what, const Talker::TalkParams& p) {
        seen.push_back(std::string(what) + " " + p.targetName + "@" + std::to_string(Time::frameCount()));
    }
    // Cuts at the first '@', so names must not contain one. The trailing blank of a line's name
    // stays: "start hp - 1 ".
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& s : seen)
            out.push_back(s.substr(0, s.find('@')));
        return out;
    }
    // There is no range check: assert the size of seen before asking for an index.
    long long FrameOf(size_t i) const { return std::stoll(seen[i].substr(seen[i].find('@') + 1)); }
};

Talker* NewScene() {
    GameObject::Create("Sounds")->AddComponent<game::SoundEffectsController>();
    return GameObject::Create("Talker")->AddComponent<Talker>();
}

TEST(GameTalker, LinesPlayInOrderEachStartingInTheFrameTheLastEnds) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    Talker* talker = NewScene();
    // The talker registers itself as it is added, without waiting for a frame.
    ASSERT_EQ(Talker::instance->get(), talker);
    Events ev;
    talker->TalkQueue("hp - 1 ", false);
    talker->TalkQueue("hp - 2 ", false);
    talker->TalkQueue("hp - 3 ", false);
    EXPECT_TRUE(talker->isTalkingNow);
    ASSERT_TRUE(w.RunUntil([&] { return !talker->isTalkingNow; }, 2));
    EXPECT_EQ(ev.Names(), (std::vector<std::string>{"start hp - 1 ", "finish hp - 1 ", "start hp - 2 ",
                                                    "finish hp - 2 ", "start hp - 3 ", "finish hp - 3 "}));
    ASSERT_EQ(ev.seen.size(), 6u);
    // Entries 1 and 2 are the finish of the first line and the start of the second; equal frames
    // mean no silent frame between them.
    EXPECT_EQ(ev.FrameOf(1), ev.FrameOf(2));
    EXPECT_EQ(ev.FrameOf(3), ev.FrameOf(4));
    EXPECT_NEAR(ev.FrameOf(1) - ev.FrameOf(0), 12, 2);  // 0.2 s
    EXPECT_TRUE(talker->list_TalkQueue.empty());
}

TEST(GameTalker, UsedPhrasesAndStopping) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    Talker* talker = NewScene();
    Events ev;
    talker->TalkQueue("hp - 1 ", true);
    ASSERT_TRUE(w.RunUntil([&] { return !talker->isTalkingNow; }, 1));
    ev.seen.clear();
    talker->TalkQueue("hp - 1 ", true);  // said before: nothing, not even an event
    EXPECT_TRUE(ev.seen.empty());
    EXPECT_FALSE(talker->isTalkingNow);
    talker->TalkQueue("hp - 1 ", false);  // without the check it plays again
    // The start event comes inside the queueing call, so no frame is needed before this check.
    EXPECT_EQ(ev.Names(), std::vector<std::string>{"start hp - 1 "});

    // Stopping during line 1 of 3: one finish (for the line playing), none for the waiting ones.
    talker->TalkQueue("hp - 2 ", false);
    talker->TalkQueue("hp - 3 ", false);
    // Three of the line's 12 frames: it is still playing when the stop comes.
    w.Frames(3);
    ev.seen.clear();
    talker->StopTalkingAndClearQueue();
    EXPECT_EQ(ev.Names(), std::vector<std::string>{"finish hp - 1 "});
    EXPECT_FALSE(talker->isTalkingNow);
    w.Frames(30);
    EXPECT_EQ(ev.seen.size(), 1u);  // the stopped track raised no second finish
    talker->TalkQueue("hp - 3 ", false);
    EXPECT_EQ(ev.Names().back(), "start hp - 3 ");
    // Phrases are noted when queued, not when spoken: "hp - 2 " is here though the stop dropped
    // it. Calls without the check add duplicates, the refused call added nothing, and stopping
    // does not clear the list.
    EXPECT_EQ(talker->list_usedPhrases,
              (std::vector<std::string>{"hp - 1 ", "hp - 1 ", "hp - 2 ", "hp - 3 ", "hp - 3 "}));
}

TEST(GameTalker, SilentLinesFinishAtOnce) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    Talker* talker = NewScene();
    Events ev;
    talker->TalkQueue("no such line", false);  // no clip
    EXPECT_EQ(ev.Names(), (std::vector<std::string>{"start no such line", "finish no such line"}));
    EXPECT_FALSE(talker->isTalkingNow);

    game::StaticParams::isSound(false);
    ev.seen.clear();
    talker->TalkQueue(std::vector<std::string>{"hp - 1 ", "hp - 2 "});
    // No frame was stepped: each line's finish starts the next, and the queue drains within the
    // one call.
    EXPECT_EQ(ev.Names(), (std::vector<std::string>{"start hp - 1 ", "finish hp - 1 ", "start hp - 2 ",
                                                    "finish hp - 2 "}));
    EXPECT_FALSE(talker->isTalkingNow);
    EXPECT_TRUE(talker->list_TalkQueue.empty());
}

TEST(GameTalker, ListenerRequeueingOnFinishStartsTheNewLineOnce) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content));
    Talker* talker = NewScene();
    Events ev;
    // Without this flag the finish of "hp - 3 " would queue "hp - 3 " again, without end.
    bool once = true;
    Talker::OnTalkFinished() += [&](Talker::TalkParams p) {
        if (!once) return;
        once = false;
        // Stopping from inside the finish event must not raise a second finish for "hp - 1 ", and
        // it drops the waiting "hp - 2 ".
        talker->StopTalkingAndClearQueue();
        talker->TalkQueue("hp - 3 ", false);
    };
    talker->TalkQueue("hp - 1 ", false);
    talker->TalkQueue("hp - 2 ", false);
    ASSERT_TRUE(w.RunUntil([&] { return !talker->isTalkingNow; }, 2));
    // One start for "hp - 3 ": the talker, back from its listeners, must not start the head of the
    // queue again.
    EXPECT_EQ(ev.Names(), (std::vector<std::string>{"start hp - 1 ", "finish hp - 1 ", "start hp - 3 ",
                                                    "finish hp - 3 "}));
}

TEST(GameTalker, RandomLinesNeverRepeatDirectly) {
    GameContent content(kLines);
    testing_support::TestWorld w(GameWorld(content, false));
    Talker* talker = NewScene();
    // Silent lines end within the call, so the draws below need no frames.
    game::StaticParams::isSound(false);
    const std::vector<std::string> two{"hp - 1 ", "hp - 2 "};
    std::string last = talker->TalkQueueRandom(two, false);
    // With two phrases the draws must alternate; a free choice would pass twelve rounds by luck
    // once in 4096.
    for (int i = 0; i < 12; ++i) {
        std::string next = talker->TalkQueueRandom(two, false);
        EXPECT_NE(next, last);
        last = next;
    }
    EXPECT_EQ(talker->TalkQueueRandom({"hp - 3 "}, false), "hp - 3 ");
    // The call before used this phrase, so the check refuses it.
    EXPECT_EQ(talker->TalkQueueRandom({"hp - 3 "}, true), "");
    EXPECT_TRUE(w.log.Contains("Фраза была использована ранее!"));
    // A refused draw leaves the last phrase as it was.
    EXPECT_EQ(talker->lastRandomPhrase, "hp - 3 ");
}

}  // namespace
