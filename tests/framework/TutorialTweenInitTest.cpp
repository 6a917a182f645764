#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/Settings.h"
#include "framework/core/TweenInit.h"
#include "framework/ui/PauseManager.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::tween::Tween;
using engine::tween::TweenPtr;
using engine::tween::Tweens;
using testing_support::FrameworkWorld;
using testing_support::TestWorld;

namespace {

// An endless tween that notes its name each time it plays again after a pause.
TweenPtr Named(const std::string& name, std::vector<std::string>& resumed) {
    auto t = Tween::Float(0.0f, 1.0f, 1.0f, [](float) {});
    t->SetLoops(-1);
    t->OnPlay([&resumed, name] { resumed.push_back(name); });
    return t;
}

}  // namespace

TEST(TutorialTweenInit, PauseStopsEveryTweenAndResumePlaysTheStoredOnesInOrder) {
    TestWorld w(FrameworkWorld());
    TweenInit::InitDefault();
    TweenInit::InitDefault();  // subscribes once
    EXPECT_EQ(PauseManager::OnPause().Count(), 1);
    EXPECT_TRUE(w.log.Contains("Tweens ready (safe mode on)"));

    std::vector<std::string> resumed;
    auto a = Named("a", resumed), early = Named("early", resumed), b = Named("b", resumed);
    w.Frames(1);     // started
    early->Pause();  // paused before the game pauses
    resumed.clear();

    PauseManager::OnPause().Invoke(true);
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
    ASSERT_TRUE(TweenInit::pausedTweens().has_value());
    EXPECT_EQ(*TweenInit::pausedTweens(), (std::vector<TweenPtr>{a, early, b}));  // the earlier pause too
    const float frozen = a->Elapsed();
    w.Frames(10);
    EXPECT_FLOAT_EQ(a->Elapsed(), frozen);

    PauseManager::OnPause().Invoke(false);
    EXPECT_EQ(resumed, (std::vector<std::string>{"a", "early", "b"}));
    EXPECT_FALSE(TweenInit::pausedTweens().has_value());
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 3);

    // A resume with no stored list leaves alone what was paused by hand.
    b->Pause();
    PauseManager::OnPause().Invoke(false);
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(resumed.size(), 3u);
}

TEST(TutorialTweenInit, StartsAfterTheFirstSceneUnlessStartUpIsSwitchedOff) {
    {
        TestWorld w(FrameworkWorld());
        ASSERT_TRUE(w->Boot("MainMenu"));
        EXPECT_TRUE(PauseManager::OnPause().Contains(&TweenInit::OnPause));
    }
    TestWorld w(FrameworkWorld());
    ZunoSettings::settings();  // loaded first, so the switch below is what Done sees
    AwakeStatic::SetEnabled(false);
    EXPECT_THROW(TweenInit::InitDefault(), AwakeStatic::SkipAwakeStatic);
    EXPECT_FALSE(PauseManager::OnPause().Contains(&TweenInit::OnPause));
}
