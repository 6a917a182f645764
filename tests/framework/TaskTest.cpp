/*
 * Tests the coroutine tasks: what they can wait for, when they go on and what ends them. Each test
 * writes a small coroutine as a lambda, hands it to CoroutineHandler::StartTask and steps frames,
 * while the body notes its progress in local variables. Waits for time, for the next frame or for
 * a condition go on in a frame update, whereas waits for a callback go on inside that callback.
 * The expected frame counts rest on the test world's 60 frames a second.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/Routines.h"
#include "framework/core/Task.h"
#include "framework/core/Waits.h"
#include "framework/ui/ServiceFade.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::FrameworkWorld;
using testing_support::TestWorld;

namespace {
testing_support::WorldOptions UiWorld() {
    auto o = FrameworkWorld();
    o.contentDir = testing_support::FixturesDir() / "framework-ui";
    return o;
}

// Keeps the frame number with every step, so a test can check when a task went on and not only in
// which order.
struct Log {
    std::vector<std::pair<std::string, long long>> steps;
    void operator()(std::string s) { steps.emplace_back(std::move(s), engine::Time::frameCount()); }
};

// Waits in game seconds, which the time scale stretches, and hands its result to the awaiting
// task.
Task<int> Twice(int v, float seconds) {
    co_yield engine::WaitForSeconds(seconds);
    co_return v * 2;
}

// Throws after one frame, so the exception has to travel out of a resumed child and not just out
// of its first call.
Task<> Fails() {
    co_yield nullptr;
    throw std::runtime_error("broken step");
}
}  // namespace

TEST(Task, WaitsForTimeConditionsAndOtherTasksAndGivesTheirResults) {
    TestWorld w(FrameworkWorld());
    Log log;
    bool flag = false;
    int result = 0;
    std::string caught;
    engine::Time::SetTimeScale(0.5f);  // game seconds run at half speed, real ones do not
    // The lambda is held in a variable because a coroutine lambda reaches its captures through the
    // closure, which must live as long as the task does.
    auto body = [&]() -> Task<> {
        log("start");
        co_yield nullptr;
        log("next frame");
        co_yield engine::WaitForSecondsRealtime(0.5f);
        log("real");
        co_yield engine::WaitUntil([&] { return flag; });
        log("condition");
        result = co_await Twice(21, 0.25f);  // 0.25 game seconds: 0.5 real ones
        log("child");
        try {
            co_await Fails();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    long long f0 = engine::Time::frameCount();
    // The body runs up to its first wait within this call, hence "start" in frame f0.
    TaskHandle h = CoroutineHandler::StartTask(body());
    EXPECT_TRUE(h.IsRunning());
    w.Frames(1);
    // Frame f0 + 1 logs "next frame" and some 30 more pass the half second, so by f0 + 32 the task
    // is waiting for the flag. It sees the flag one frame later, at f0 + 33.
    w.Frames(31);
    flag = true;
    w.Frames(1);
    ASSERT_TRUE(w.RunUntil([&] { return !h.IsRunning(); }, 2));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(caught, "broken step");
    ASSERT_EQ(log.steps.size(), 5u);
    const char* names[] = {"start", "next frame", "real", "condition", "child"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(log.steps[i].first, names[i]);
    EXPECT_EQ(log.steps[0].second, f0);
    EXPECT_EQ(log.steps[1].second, f0 + 1);
    EXPECT_NEAR(double(log.steps[2].second - log.steps[1].second), 30, 1);  // half a real second
    EXPECT_EQ(log.steps[3].second, f0 + 33);                                // the frame after the flag
    EXPECT_NEAR(double(log.steps[4].second - log.steps[3].second), 30,
                1);  // a quarter game second at half speed
}

TEST(Task, GoesOnInsideTheCallbackItWaitsFor) {
    TestWorld w(FrameworkWorld());
    std::vector<std::string> order;
    std::function<void()> fire;
    auto body = [&]() -> Task<> {
        co_await WhenCalled([](std::function<void()> done) { done(); });  // called at once: no wait
        order.push_back("at once");
        co_await WhenCalled([&](std::function<void()> done) { fire = std::move(done); });
        order.push_back("resumed");
        co_yield nullptr;
        order.push_back("frame after");
    };
    TaskHandle h = CoroutineHandler::StartTask(body());
    EXPECT_EQ(order, (std::vector<std::string>{"at once"}));
    w.Frames(3);
    EXPECT_TRUE(h.IsRunning());  // parked on the callback
    // The task goes on inside this call, so "resumed" is noted before "after fire".
    fire();
    order.push_back("after fire");
    // By now the task waits for the next frame, and an old callback must not push it past that
    // wait.
    fire();  // a second call does nothing
    w.Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"at once", "resumed", "after fire", "frame after"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST(Task, WaitsForAFadeASceneLoadAndAnAdsClose) {
    TestWorld w(UiWorld());
    std::vector<std::string> seen;
    engine::AsyncOperationPtr loaded, missing;
    auto body = [&]() -> Task<> {
        co_await FadeScreenTo(1, 0.25f);
        seen.push_back("covered " + std::to_string(ServiceFade::CurrentAlpha()));
        loaded = co_await engine::SceneManager::LoadSceneAsync("Map");
        seen.push_back("loaded " + engine::SceneManager::GetActiveScene().name());
        // An unknown scene gives a null operation, and the task goes on instead of hanging.
        missing = co_await engine::SceneManager::LoadSceneAsync("NoSuchScene");
        co_await NoFullscreenAd();  // none visible: at once
        // The task itself shows the ad, so the next wait really parks until the test closes it.
        AdsInterop::SetFullscreenAdVisible(true);
        co_await NoFullscreenAd();
        seen.push_back(std::string("ad closed ") +
                       (AdsInterop::isFullscreenAdVisible() ? "visible" : "gone"));
    };
    // Started without the scene flag, so the task outlives the change to "Map" that it makes
    // itself.
    TaskHandle h = CoroutineHandler::StartTask(body());
    w.Frames(10);
    EXPECT_TRUE(seen.empty());  // 0.25 s of fade is 15 frames
    ASSERT_TRUE(w.RunUntil([&] { return seen.size() == 2; }, 2));
    EXPECT_EQ(seen[0], "covered 1.000000");
    EXPECT_EQ(seen[1], "loaded Map");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isDone);
    EXPECT_FALSE(missing);
    // Time for the failed load and the first ad check to pass; the task then stands at its last
    // wait and has noted nothing more.
    w.Frames(5);
    EXPECT_EQ(seen.size(), 2u);
    AdsInterop::SetFullscreenAdVisible(true);  // still visible: no report of its end
    EXPECT_EQ(seen.size(), 2u);
    // No frame follows: closing the ad resumes the task at once, and by then the flag already
    // reads false.
    AdsInterop::SetFullscreenAdVisible(false);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], "ad closed gone");
    EXPECT_FALSE(h.IsRunning());
}

TEST(Task, EndsWithItsSceneOrWhenCancelledAndNeverRunsOn) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(engine::SceneManager::LoadScene("MainMenu"));
    w.Frames(1);
    int ranOn = 0;
    std::function<void()> fireScene, fireCancelled;
    // The slot is a reference kept across the wait, so the function it names must outlive the
    // task.
    auto waitFor = [&](std::function<void()>& slot) -> Task<> {
        co_await WhenCalled([&slot](std::function<void()> done) { slot = std::move(done); });
        ++ranOn;
    };
    auto timed = [&]() -> Task<> {
        co_yield engine::WaitForSeconds(0.5f);
        ++ranOn;
    };
    // The second argument ties the task to the active scene; without it the task lives on a
    // persistent host.
    TaskHandle onScene = CoroutineHandler::StartTask(waitFor(fireScene), true);
    TaskHandle timedOnScene = CoroutineHandler::StartTask(timed(), true);
    TaskHandle cancelled = CoroutineHandler::StartTask(waitFor(fireCancelled));
    auto startsAnother = [&]() -> Task<> {
        co_yield nullptr;
        // This closure is gone at the end of the statement; the inner task finishes within the
        // call and uses no capture, so nothing reaches back to it.
        CoroutineHandler::StartTask([&]() -> Task<> { co_return; }());  // a task may start others
        ++ranOn;
        co_return;
    };
    TaskHandle other = CoroutineHandler::StartTask(startsAnother());

    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsRunning());
    ASSERT_TRUE(engine::SceneManager::LoadScene("Map"));
    w.Frames(2);
    EXPECT_FALSE(timedOnScene.IsRunning());
    // Both callbacks outlived their tasks, one ended by the scene change and one by Cancel;
    // calling them late must not resume anything.
    fireScene();
    fireCancelled();
    // 40 frames are about 0.67 s, longer than the 0.5 s wait of the task that went with its scene.
    w.Frames(40);
    EXPECT_EQ(ranOn, 1);  // only the task on the persistent host
    EXPECT_FALSE(onScene.IsRunning());
    EXPECT_FALSE(other.IsRunning());
}
