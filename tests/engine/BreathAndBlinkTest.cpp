// The breathing and blinking layers over a tiny skeleton: they play beside the state's own
// animation, blink at drawn intervals, and give the eyes to a state that keys them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/BreathAndBlink.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

constexpr float kDt = 1.0f / 30.0f;

std::shared_ptr<SkeletonData> Face() {
    auto j = nlohmann::json::parse(R"({
      "bones": [{"name": "root"}, {"name": "breath", "parent": "root"}, {"name": "head", "parent": "breath"}],
      "slots": [{"name": "eyes", "bone": "head", "attachment": ""}],
      "attachments": [{"slot": "eyes", "name": "closed", "width": 1, "height": 1}],
      "animations": [
        {"name": "Idle", "duration": 2, "timelines": [{"bone": "head", "type": "rotate", "keys": [[0, 0], [1, 5], [2, 0]]}]},
        {"name": "Shut", "duration": 2, "timelines": [{"slot": "eyes", "type": "attachment", "keys": [[0, "closed"]]}]},
        {"name": "Breath", "duration": 3, "timelines": [{"bone": "breath", "type": "scale", "keys": [[0, 1, 1], [1.5, 1, 1.1], [3, 1, 1]]}]},
        {"name": "Blink", "duration": 0.14, "timelines": [{"slot": "eyes", "type": "attachment", "keys": [[0, "closed"], [0.12, ""]]}]}
      ]})");
    return SkeletonData::FromJson(j, "face");
}

struct Character {
    SkeletonAnimation* skeleton;
    BreathAndBlink* life;
};

Character Make(const std::shared_ptr<SkeletonData>& data, int seed = 0) {
    GameObject* g = GameObject::Create("Face");
    auto* s = g->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = data;
    auto* l = g->AddComponent<BreathAndBlink>();
    l->seed = seed;
    s->state.SetAnimation(0, "Idle", true);
    return {s, l};
}

bool EyesClosed(SkeletonAnimation* s) {
    auto* slot = s->skeleton().FindSlot("eyes");
    return slot && slot->attachment;
}

// Times (seconds) at which each character's eyes close, over the same `seconds`.
std::vector<std::vector<float>> BlinkStarts(TestWorld& w, const std::vector<Character>& cs, float seconds) {
    std::vector<std::vector<float>> out(cs.size());
    std::vector<bool> was(cs.size());
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        w.Frames(1, kDt);
        for (size_t k = 0; k < cs.size(); ++k) {
            bool closed = EyesClosed(cs[k].skeleton);
            if (closed && !was[k]) out[k].push_back(static_cast<float>(i) * kDt);
            was[k] = closed;
        }
    }
    return out;
}

}  // namespace

TEST(BreathAndBlink, BreathesAndBlinksBesideTheStateAtDrawnIntervals) {
    WorldOptions o;
    o.modules = true;
    TestWorld w(o);
    auto data = Face();
    Character a = Make(data, 7), b = Make(data, 8);
    w.Frames(1, kDt);
    EXPECT_TRUE(a.life->breathing());
    EXPECT_EQ(a.skeleton->state.GetCurrent(0)->animationName(), "Idle");  // the state plays on

    auto both = BlinkStarts(w, {a, b}, 40);
    const auto& starts = both[0];
    ASSERT_GE(starts.size(), 5u);
    // Each blink is short, and the gaps between blinks vary within the range (a double blink
    // now and then comes right after the first).
    std::set<int> gaps;
    for (size_t i = 1; i < starts.size(); ++i) {
        float gap = starts[i] - starts[i - 1];
        EXPECT_TRUE(gap < 0.4f || (gap > 2.4f && gap < 6.2f)) << gap;
        gaps.insert(static_cast<int>(gap * 10));
    }
    EXPECT_GE(gaps.size(), 4u);
    EXPECT_NE(starts, both[1]) << "two characters of one rig blink at their own times";

    // The breath moves the figure while it waits.
    float lo = 10, hi = 0;
    for (int i = 0; i < 200; ++i) {
        w.Frames(1, kDt);
        float sy = a.skeleton->skeleton().FindBone("breath")->scaleY;
        lo = std::min(lo, sy);
        hi = std::max(hi, sy);
    }
    EXPECT_GT(hi - lo, 0.05f);
}

TEST(BreathAndBlink, AStateThatKeysTheEyesHasThemToItself) {
    WorldOptions o;
    o.modules = true;
    TestWorld w(o);
    Character c = Make(Face(), 3);
    c.life->blinkInterval = {0.3f, 0.3f};
    c.life->doubleBlinkChance = 0;
    ASSERT_TRUE(w.RunUntil([&] { return c.life->blinking(); }, 2, kDt));

    // Mid-blink, a state that holds the eyes shut, then one that keys them open: the blink goes
    // at once and starts no more while such a state plays.
    c.skeleton->state.SetAnimation(0, "Shut", true);
    w.Frames(1, kDt);
    EXPECT_FALSE(c.life->blinking());
    EXPECT_EQ(c.skeleton->state.GetCurrent(2), nullptr);
    EXPECT_TRUE(c.life->breathing()) << "the eyes are not the breath";
    for (int i = 0; i < 60; ++i) {
        w.Frames(1, kDt);
        ASSERT_TRUE(EyesClosed(c.skeleton));
        ASSERT_EQ(c.skeleton->state.GetCurrent(2), nullptr);
    }

    // Back to a state that leaves the eyes alone: blinking resumes, and a finished blink
    // leaves its track empty, so nothing holds the eyes over the next state.
    c.skeleton->state.SetAnimation(0, "Idle", true);
    ASSERT_TRUE(w.RunUntil([&] { return c.life->blinking(); }, 2, kDt));
    ASSERT_TRUE(w.RunUntil([&] { return !c.life->blinking(); }, 1, kDt));
    w.Frames(1, kDt);
    EXPECT_EQ(c.skeleton->state.GetCurrent(2), nullptr);
    EXPECT_FALSE(EyesClosed(c.skeleton));

    // Disabled, both layers leave the skeleton.
    c.life->SetEnabled(false);
    EXPECT_EQ(c.skeleton->state.GetCurrent(1), nullptr);
    EXPECT_EQ(w.log.Count(LogType::Error), 0);
}
