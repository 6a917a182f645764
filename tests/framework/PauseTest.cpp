#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/ApplicationEvents.h"
#include "framework/core/TweenInit.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/PauseManager.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using testing_support::TestWorld;
using ui_test::Seconds;

namespace {
void Background(TestWorld& w, bool away) {
    w->input.Queue(engine::InputEvent(away ? engine::InputEvent::Pause : engine::InputEvent::Resume));
    w.Frames(1);
}
}  // namespace

TEST(Pause, StopsGameTimeSoundAndTweensAndResumesThem) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));  // the entry points: the pause service and the tweens
    std::vector<bool> heard;
    PauseManager::OnPause() += [&](bool p) { heard.push_back(p); };
    float x = 0;
    // In unscaled time: only the pause of the tweens can hold it.
    auto tween = engine::tween::Tween::Float(0.0f, 10.0f, 10.0f, [&](float v) { x = v; });
    tween->SetUpdate(true);
    w.Frames(10);
    PauseManager::SetPause(true);
    PauseManager::SetPause(true);
    EXPECT_EQ(heard, (std::vector<bool>{true}));  // told once
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause());
    double gameTime = engine::Time::timeAsDouble();
    float at = x;
    Seconds(w, 1.0f);
    EXPECT_EQ(engine::Time::timeAsDouble(), gameTime);
    EXPECT_EQ(x, at);
    // Code that sets the time scale while paused is undone at the next fixed step.
    engine::Time::SetTimeScale(1);
    w.Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    PauseManager::SetPause(false);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause());
    w.Frames(10);
    EXPECT_GT(x, at);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(Pause, TheBackgroundPausesAndReturnsUnlessThePauseWasChosen) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Background(w, true);
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_FALSE(PauseManager::game_paused());
    Background(w, false);
    EXPECT_FALSE(PauseManager::IsPaused());
    // A chosen pause outlasts the background.
    PauseManager::SetPause(true);
    Background(w, true);
    Background(w, false);
    EXPECT_TRUE(PauseManager::IsPaused());
    PauseManager::SetPause(false);
    // A visible full-screen ad owns the pause.
    AdsInterop::SetFullscreenAdVisible(true);
    Background(w, true);
    EXPECT_FALSE(PauseManager::IsPaused());
}

TEST(PausePanel, FollowsThePauseResumesOnItsBackgroundAndWhenItGoes) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto* panel = ui_test::MakePanel<PausePanel>("Pause");
    panel->show_on_esc = false;
    w.Frames(1);
    EXPECT_FALSE(panel->isVisible());
    PauseManager::SetPause(true);
    EXPECT_TRUE(panel->isVisible());
    Seconds(w, 0.3f);  // unscaled: it opens while the game stands still
    EXPECT_EQ(panel->pannel->localScale().x, 1.0f);
    ui_test::TapBlocker(panel);
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_FALSE(panel->isVisible());
    // The back key resumes a paused game through the open panel.
    PauseManager::SetPause(true);
    Seconds(w, 0.3f);
    ui_test::PressBack(w);
    EXPECT_FALSE(PauseManager::IsPaused());
    // Leaving the scene with the panel open resumes the game.
    PauseManager::SetPause(true);
    panel->gameObject()->SetActive(false);
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(PausePanel, ThePanelsBackKeyTogglesAndABackgroundPauseCanBeKept) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto* panel = ui_test::MakePanel<PausePanel>("Pause");
    w.Frames(1);
    ui_test::PressBack(w);  // show_on_esc: the back key pauses…
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_TRUE(panel->isVisible());
    Seconds(w, 0.3f);
    ui_test::PressBack(w);  // …and resumes
    EXPECT_FALSE(PauseManager::IsPaused());
    // A panel that does not ignore the background keeps the game paused on the return, also
    // when the background pause came first.
    panel->IgnoreApplicationPause(false);
    Background(w, true);
    Background(w, false);
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_TRUE(panel->isVisible());
}
