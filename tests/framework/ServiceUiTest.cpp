/*
 * Checks the service UI: the screen fade, the loading displays, the message box, click handling
 * and canvases built in code. The tests start an operation, run a counted number of frames and
 * compare the visible state with what the elapsed time should give. The fade and the message are
 * static services whose view is reached through agent(), and both draw on the service canvas,
 * where the sibling index decides what lies on top. A switch made by the scene loader drives the
 * same fade and the displays inside it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "framework/core/ServiceContainer.h"
#include "framework/scenes/SceneComponents.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/CanvasConstructor.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/ServiceFade.h"
#include "framework/ui/ServiceMessage.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::TestWorld;

namespace {
// Same world with another content folder, one that holds the fade template. The test without a
// template uses the plain FrameworkWorld for that reason.
testing_support::WorldOptions UiWorld() {
    auto o = testing_support::FrameworkWorld();
    o.contentDir = testing_support::FixturesDir() / "framework-ui";
    return o;
}

// Keeps the notifications in order of arrival, so one comparison proves both their sequence and
// that none came twice. It is registered by address and must be removed before it goes out of
// scope.
struct Receiver : IFadeCallbackReceiver {
    std::vector<std::string> heard;
    void OnScreenBeganToGetDark() override { heard.push_back("dark"); }
    void OnScreenBecameFullyVisible() override { heard.push_back("visible"); }
};

// Runs frames of 1/60 s until the time is reached. The small margin absorbs the rounding of the
// repeated addition: 0.25 s gives 15 frames, not 16.
void Seconds(TestWorld& w, float s) {
    for (float t = 0; t < s - 1e-4f; t += 1.0f / 60)
        w.Frames(1);
}
}  // namespace

TEST(ServiceFade, FadesInUnscaledTimeAndNotifiesReceivers) {
    TestWorld w(UiWorld());
    Receiver r;
    ServiceFade::AddReceiver(&r);
    ServiceFade::AddReceiver(&r);  // kept once
    int done = 0;
    engine::Time::SetTimeScale(0);  // a paused game still fades
    auto h = ServiceFade::FadeScreen(1, 0.5f, [&] { ++done; });
    ASSERT_TRUE(h.IsRunning());
    ASSERT_NE(ServiceFade::agent(), nullptr);
    // The fade is the first child of the service canvas, so other service UI draws above.
    EXPECT_EQ(ServiceFade::agent()->transform()->GetSiblingIndex(), 0);
    EXPECT_TRUE(ServiceFade::IsFadeActive());
    // Half of the 0.5 s fade gives alpha 0.5. One frame moves it by about 0.033, so the tolerance
    // allows roughly one frame and a half.
    Seconds(w, 0.25f);
    EXPECT_NEAR(ServiceFade::CurrentAlpha(), 0.5f, 0.05f);
    Seconds(w, 0.35f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 1.0f);
    // With no duration the fade completes inside the call: the callback has run and the fade is
    // inactive before any further frame.
    ServiceFade::FadeScreen(0, 0, [&] { ++done; });  // at once
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(ServiceFade::IsFadeActive());
    EXPECT_EQ(r.heard, (std::vector<std::string>{"dark", "visible"}));
    ServiceFade::RemoveReceiver(&r);
}

TEST(ServiceFade, InterruptionRunsTheOldCallbackAndKeepsTheSpeed) {
    TestWorld w(UiWorld());
    int first = 0, second = 0;
    ServiceFade::FadeScreen(1, 0.5f, [&] { ++first; });
    Seconds(w, 0.2f);
    float at = ServiceFade::CurrentAlpha();
    EXPECT_NEAR(at, 0.4f, 0.05f);
    // The first fade has reached 0.2 / 0.5 = 0.4 here. No frame runs between this call and the
    // next check, so the old callback is called inside FadeScreen.
    ServiceFade::FadeScreen(0, 0.4f, [&] { ++second; });
    EXPECT_EQ(first, 1);  // the interrupted job's callback ran
    EXPECT_TRUE(
        w.log.Contains("ServieFade ► The current dimming operation is interrupted to start a new one."));
    // From alpha 0.4, a pace of one full range in 0.4 s would need only 0.16 s and be over by now.
    // It is still running, and ends between 0.2 and 0.45 s, so the duration applies to the
    // distance that remains.
    Seconds(w, 0.2f);
    EXPECT_EQ(second, 0);
    Seconds(w, 0.25f);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 0.0f);
}

TEST(ServiceFade, AlreadyThereEndsInTheFirstStepAndAThrowingCallbackIsContained) {
    TestWorld w(UiWorld());
    ServiceFade::FadeScreen(1, 0, nullptr);
    int done = 0;
    // The alpha is already 1, so there is nothing to animate: the callback runs within the call
    // and the returned handle is empty.
    auto h = ServiceFade::FadeScreen(1, 0.5f, [&] { ++done; });
    EXPECT_FALSE(h);
    EXPECT_EQ(done, 1);
    ServiceFade::FadeScreen(0, 0.1f, [] { throw std::runtime_error("callback failed"); });
    Seconds(w, 0.3f);
    EXPECT_TRUE(w.log.Contains("Service Fade Callback"));
    EXPECT_FALSE(ServiceFade::IsFadeActive());
    // The fade goes on working after the failure.
    ServiceFade::FadeScreen(1, 0.1f, [&] { ++done; });
    Seconds(w, 0.2f);
    EXPECT_EQ(done, 2);
}

// Code that waits for a fade must not hang when there is nothing to show. The callback and both
// notifications still come, without a frame being run.
TEST(ServiceFade, WithoutTheTemplateCallbacksRunAtOnce) {
    TestWorld w(testing_support::FrameworkWorld());
    Receiver r;
    ServiceFade::AddReceiver(&r);
    int done = 0;
    EXPECT_FALSE(ServiceFade::FadeScreen(1, 0.5f, [&] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(w.log.Contains("ServiceFade: no template found at the path \"FadeScreen\""));
    ServiceFade::FadeScreen(0, 0.5f, nullptr);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"dark", "visible"}));
    ServiceFade::RemoveReceiver(&r);
}

TEST(ServiceFade, LoadingDisplaysFollowTheSwitch) {
    TestWorld w(UiWorld());
    ASSERT_TRUE(w->Boot("Map"));
    // Activation is held, so progress rests at 0.95 and the three displays can be compared with a
    // steady value. Twenty frames cover the fade of 0.1 s, which takes about six.
    SceneLoaderBase::SwitchToScene("Scene1", 0.1f)->AllowSceneActivation(false);
    w.Frames(20);
    ASSERT_NE(ServiceFade::agent(), nullptr);
    auto* fade = ServiceFade::agent()->gameObject();
    auto* percent = fade->GetComponentInChildren<LoadingPercent>(true);
    auto* bar = fade->GetComponentInChildren<LoadingProgressRect>(true);
    auto* indicator = fade->GetComponentInChildren<LoadingIndicator>(true);
    ASSERT_TRUE(percent && bar && indicator);
    EXPECT_TRUE(percent->gameObject()->activeInHierarchy());
    EXPECT_EQ(percent->percent_field->text, "95.0 %");
    EXPECT_FLOAT_EQ(bar->rect->anchorMax().x, 0.95f);
    EXPECT_FLOAT_EQ(indicator->indicator->fillAmount, 0.95f);
    SceneLoaderBase::GetTransitionHandler()->AllowSceneActivation(true);
    w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); });
    EXPECT_FALSE(percent->gameObject()->activeSelf());
}

// The second Show comes at 1 s and moves the end to 3 s. At 2.5 s the message is still there,
// although the first hide was due at 2 s; at 3.2 s it is gone.
TEST(ServiceMessage, ShowHideAndPosition) {
    TestWorld w(UiWorld());
    ServiceMessage::Show("hello", 2);
    ASSERT_TRUE(ServiceMessage::IsShown());
    EXPECT_EQ(ServiceMessage::agent()->message->text, "hello");
    Seconds(w, 1.0f);
    ServiceMessage::Show("again", 2);  // cancels the pending hide
    Seconds(w, 1.5f);
    EXPECT_TRUE(ServiceMessage::IsShown());
    Seconds(w, 0.7f);
    EXPECT_FALSE(ServiceMessage::IsShown());
    ServiceMessage::SetPosition(8);
    auto* rt = ServiceMessage::agent()->gameObject()->rectTransform();
    EXPECT_EQ(rt->pivot(), engine::Vector2(1, 0));
    EXPECT_EQ(rt->anchorMin(), engine::Vector2(1, 0));
    // It is drawn above the fade.
    ServiceFade::FadeScreen(1, 0, nullptr);
    // The fade is created after the message and still gets the lower index, so the order does not
    // depend on which was used first.
    EXPECT_GT(ServiceMessage::agent()->transform()->GetSiblingIndex(),
              ServiceFade::agent()->transform()->GetSiblingIndex());
}

TEST(ClickBases, NonInteractableElementsIgnoreTapsAndPivotsCentre) {
    TestWorld w(UiWorld());
    engine::RectTransform* canvasRt = nullptr;
    CanvasConstructor::CreateCanvas("C", CanvasRenderMode::ScreenSpaceOverlay, canvasRt);
    engine::RectTransform* rt = nullptr;
    auto* g = CanvasConstructor::AddObject("B", canvasRt, rt);
    g->AddComponent<engine::ui::Image>();
    auto* sel = g->AddComponent<engine::ui::Selectable>();
    auto* click = g->AddComponent<PointerClickHandler>();
    int clicks = 0;
    click->OnClick([&](engine::ui::PointerEventData*) { ++clicks; });
    engine::ui::PointerEventData e;
    click->OnPointerClick(e);
    sel->interactable = false;
    click->OnPointerClick(e);
    EXPECT_EQ(clicks, 1);

    rt->SetPivot({0, 1});
    rt->SetSizeDelta({100, 50});
    rt->SetAnchoredPosition({0, 0});
    engine::Vector3 before = rt->position();
    // Moving the pivot from the top left corner to the middle of a 100 by 50 rectangle shifts the
    // position by (50, -25). The rectangle itself stays where it was; only its reference point
    // changes.
    RectTransformUtils::CenterPivot(rt);
    EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(50, -25));
    EXPECT_EQ(rt->position(), before + engine::Vector3(50, -25, 0));
}

// The callback reports changes, not the initial value, so building the toggle leaves the count at
// 0. The background's anchors show the state: they reach the top when on and the bottom when off.
TEST(CanvasConstructor, ToggleStartsInItsStateWithoutCallingBack) {
    TestWorld w(UiWorld());
    engine::RectTransform* canvasRt = nullptr;
    CanvasConstructor::CreateCanvas("C", CanvasRenderMode::ScreenSpaceOverlay, canvasRt);
    int calls = 0;
    auto t = CanvasConstructor::AddToggle(canvasRt, "Sound", true,
                                          [&](CanvasConstructor::ChangeToggle*, bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t->background->rectTransform()->anchorMax(), engine::Vector2(0.5f, 1));
    EXPECT_EQ(t->background->color, engine::Color::Bytes(150, 220, 160, 255));
    t->toggle->SetIsOn(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->background->rectTransform()->anchorMin(), engine::Vector2(0.5f, 0));
}
