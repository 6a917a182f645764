/*
 * Tests the dialogue panel, the warning panel and the quit question, which share two pieces of
 * global state: the list of ordered views and the back key's list of open panels. A panel enters
 * them when it opens and must leave them when it closes, whichever way that happens. Time is
 * advanced by Seconds, often with the time scale at 0, because panels have to animate and close
 * while the game is paused. Visibility changes at the start of a closing, the objects follow at
 * its end.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/core/ServiceContainer.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/DialoguePanel.h"
#include "framework/ui/OrderedViews.h"
#include "framework/ui/QuitMenu.h"
#include "framework/ui/ServiceFade.h"
#include "framework/ui/WarningPanel.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using testing_support::TestWorld;
using ui_test::Seconds;

namespace {
// A bare view that ignores what it is told, used only to cover a panel.
struct Cover : IOrderedView {
    void OnVisibilityChanged(bool) override {}
};

float Scale(DialoguePanel* p) {
    return p->pannel->localScale().x;
}
}  // namespace

TEST(DialoguePanel, OpensAndClosesInUnscaledTimeWithTheBackgroundLockedWhileItAnimates) {
    TestWorld w(ui_test::UiWorld());
    auto* p = ui_test::MakePanel<DialoguePanel>();
    std::vector<bool> heard;
    // Added before the first frame, so the list also catches the false that the panel sends when
    // it starts closed.
    p->OnVisibleChanged += [&](bool v) { heard.push_back(v); };
    w.Frames(1);  // starts closed, without animation
    EXPECT_FALSE(p->pannel->gameObject()->activeSelf());
    EXPECT_EQ(Scale(p), 0.0f);

    engine::Time::SetTimeScale(0);  // a paused game still opens its panels
    p->ShowPannel(true, true);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->blocker->activeSelf());
    // A tenth of a second ends in the middle of the opening, so the scale must lie strictly
    // between closed and open.
    Seconds(w, 0.1f);
    EXPECT_GT(Scale(p), 0.2f);
    EXPECT_LT(Scale(p), 1.0f);
    ui_test::TapBlocker(p);  // during the animation: ignored
    EXPECT_TRUE(p->isVisible());
    Seconds(w, 0.2f);
    EXPECT_EQ(Scale(p), 1.0f);
    // isVisible turns false at once, but the panel object and its blocker stay active until the
    // shrinking is done.
    ui_test::TapBlocker(p);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(p->pannel->gameObject()->activeSelf());  // still shrinking
    Seconds(w, 0.25f);
    EXPECT_FALSE(p->pannel->gameObject()->activeSelf());
    EXPECT_FALSE(p->blocker->activeSelf());
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false}));
}

// Both settings take the panel off the screen while it is covered. The difference is that a closed
// panel stays away after the cover is gone, whereas a hidden one still counts as visible and comes
// back by itself.
TEST(DialoguePanel, ACoveredPanelClosesOrOnlyHidesAsItIsTold) {
    for (bool closeWhenCovered : {true, false}) {
        TestWorld w(ui_test::UiWorld());
        auto* p = ui_test::MakePanel<DialoguePanel>();
        p->contains_external_links = true;
        p->order_of_view = 5;
        p->disable_on_overlap_view = closeWhenCovered;
        w.Frames(1);
        p->ShowPannel(true, false);
        Cover cover;
        OrderedViewsManager::AddView(&cover, 0);
        // Long enough for a closing animation to finish, so the inactive object below is the final
        // state in both cases.
        Seconds(w, 0.3f);
        EXPECT_EQ(p->isVisible(), !closeWhenCovered);
        EXPECT_FALSE(p->pannel->gameObject()->activeSelf());
        // The manager was given the address of a local object, so it must be taken out before the
        // end of this loop pass.
        OrderedViewsManager::RemoveView(&cover);
        EXPECT_EQ(p->pannel->gameObject()->activeSelf(), !closeWhenCovered);
        EXPECT_EQ(p->isVisible(), !closeWhenCovered);
    }
}

TEST(DialoguePanel, APanelDestroyedOrDisabledWhileItClosesCompletesAtOnce) {
    for (bool destroy : {true, false}) {
        TestWorld w(ui_test::UiWorld());
        auto* p = ui_test::MakePanel<DialoguePanel>();
        p->contains_external_links = true;
        w.Frames(1);
        std::vector<bool> heard;
        p->OnVisibleChanged += [&](bool v) { heard.push_back(v); };
        p->ShowPannel(true, false);
        // Opened without animation and closed with it, which leaves exactly one animation under
        // way to be cut short.
        p->ShowPannel(false, true);
        EXPECT_TRUE(p->isAnimating());
        if (destroy) {
            // The panel is not read again on this path, so its scale is checked only on the other
            // one, where the object still exists.
            engine::Destroy(p->gameObject());
            w.Frames(1);
        } else {
            p->gameObject()->SetActive(false);
            EXPECT_FALSE(p->pannel->gameObject()->activeSelf());
            EXPECT_EQ(Scale(p), 0.0f);
        }
        // The closing was announced when it began, so cutting it short must not send a second
        // false. Nothing may stay behind in the view list or the back key's list either.
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
        EXPECT_EQ(OrderedViewsManager::last(), nullptr);
        EXPECT_EQ(BackKey::OpenCount(), 0);
    }
}

TEST(DialoguePanel, TheBackKeyClosesTheTopmostOpenPanelFirst) {
    TestWorld w(ui_test::UiWorld());
    auto* lower = ui_test::MakePanel<DialoguePanel>("Lower");
    auto* upper = ui_test::MakePanel<DialoguePanel>("Upper");
    int sceneBack = 0;
    engine::GameObject* scene = engine::GameObject::Create("Scene");
    // The scene's action is the last resort: it runs only when no open panel takes the key, which
    // is why the counter stays at 0 until both panels are closed.
    BackKey::SetSceneAction(scene, [&] { ++sceneBack; });
    w.Frames(1);
    lower->ShowPannel(true, false);
    upper->ShowPannel(true, false);
    ui_test::PressBack(w);
    EXPECT_FALSE(upper->isVisible());
    EXPECT_TRUE(lower->isVisible());
    // Reopening moves a panel back to the top.
    upper->ShowPannel(true, false);
    ui_test::PressBack(w);
    EXPECT_FALSE(upper->isVisible());
    ui_test::PressBack(w);
    EXPECT_FALSE(lower->isVisible());
    EXPECT_EQ(sceneBack, 0);
    ui_test::PressBack(w);
    EXPECT_EQ(sceneBack, 1);
}

// ---- warning panels -------------------------------------------------------------------

TEST(WarningPanel, BuiltFromTheTemplateAndConfiguredByChainedSetters) {
    TestWorld w(ui_test::UiWorld());
    // Creates the fade before the panel, so that the sibling index below can show that the panel
    // was placed under it.
    ServiceFade::FadeScreen(0, 0, nullptr);
    WarningPanel* p = WarningPanel::Show("Something happened", false, true);
    ASSERT_FALSE(p->is_empty_prefab);
    EXPECT_EQ(WarningPanel::current(), p);
    // Below the fade (the first child of the service canvas) and the top ordered view.
    EXPECT_EQ(p->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(OrderedViewsManager::last()->value, p);
    EXPECT_EQ(p->warning_text->text, "Something happened");
    EXPECT_TRUE(p->warning_text->gameObject()->activeSelf());
    EXPECT_FALSE(p->tigle_text->gameObject()->activeSelf());
    EXPECT_FALSE(p->accept_button->gameObject()->activeSelf());
    std::vector<bool> toggled;
    p->SetTitle("Title")->SetToggle(
        "Remember", [&](bool v) { toggled.push_back(v); }, true);
    EXPECT_TRUE(toggled.empty());  // the first value is set quietly
    p->toggle->SetIsOn(false);
    // Starts with the opposite of the expected value, so a call that returned true without writing
    // anything would be noticed.
    bool value = true;
    EXPECT_TRUE(p->TryGetToggleValue(value));
    EXPECT_FALSE(value);
    EXPECT_EQ(toggled, (std::vector<bool>{false}));

    int accepted = 0;
    // Setting an accept action also shows the button, which was inactive above.
    p->OnAccept([&] { ++accepted; }, true);
    EXPECT_TRUE(p->accept_button->gameObject()->activeSelf());
    engine::Time::SetTimeScale(0);
    p->accept_button->Press();
    p->accept_button->Press();  // a closing panel answers no more
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(p->disposed);
    EXPECT_EQ(WarningPanel::current(), nullptr);
    // The reference turns false once the panel is destroyed, so the check after the wait does not
    // have to touch the old pointer.
    engine::Ref<WarningPanel> ref = p;
    Seconds(w, 0.6f);  // half a second of unscaled time, also while paused
    EXPECT_FALSE(ref);
    EXPECT_EQ(OrderedViewsManager::last(), nullptr);
}

TEST(WarningPanel, CancelAndBackgroundActionsCloseOnceAndAsToldLast) {
    TestWorld w(ui_test::UiWorld());
    WarningPanel* p = WarningPanel::Show("Sure?", false, false);
    std::vector<std::string> ran;
    // Actions add up instead of replacing each other: both run, in the order they were added.
    p->OnCancel([&] { ran.push_back("a"); }, true)->OnCancel([&] { ran.push_back("b"); }, true);
    // The fade actions add up as well, but the closing flag belongs to the latest call. True
    // followed by false therefore runs both actions and leaves the panel open.
    p->OnFadeClick([&] { ran.push_back("fade1"); }, true)
        ->OnFadeClick([&] { ran.push_back("fade2"); }, false);
    engine::ui::PointerEventData tap;
    p->OnPointerClick(tap);
    EXPECT_EQ(ran, (std::vector<std::string>{"fade1", "fade2"}));
    EXPECT_FALSE(p->disposed);  // the later call took the closing away
    p->cancel_button->Press();
    EXPECT_EQ(ran, (std::vector<std::string>{"fade1", "fade2", "a", "b"}));
    EXPECT_TRUE(p->disposed);
}

TEST(WarningPanel, TryLaterKeepsTheShownPanelAndClosingByItselfRunsWhilePaused) {
    TestWorld w(ui_test::UiWorld());
    WarningPanel* shown = WarningPanel::Show("first", false, true);
    // While a panel is shown this returns that same panel and leaves its text alone, so a general
    // error does not push away a more exact message.
    EXPECT_EQ(WarningPanel::ShowWarningTryLater(false, true), shown);
    EXPECT_EQ(shown->warning_text->text, "first");
    engine::Time::SetTimeScale(0);
    // Closes by itself after three seconds of unscaled time: still open at 2.9, disposed at 3.1.
    shown->HideMessage(3);
    Seconds(w, 2.9f);
    EXPECT_FALSE(shown->disposed);
    Seconds(w, 0.2f);
    EXPECT_TRUE(shown->disposed);
    // A new panel forgets the current one without closing it.
    WarningPanel* a = WarningPanel::ShowWarningTryLater(false, true);
    WarningPanel* b = WarningPanel::Show("second", false, true);
    EXPECT_EQ(WarningPanel::current(), b);
    EXPECT_FALSE(a->disposed);
    // The first panel was disposed by then, so the try-later call had to build a new one with its
    // own text.
    EXPECT_EQ(a->warning_text->text, "Oh, something broken. Please try again later.");
}

TEST(WarningPanel, IndicatorsAndTheBlinkingPictureRunInUnscaledTime) {
    TestWorld w(ui_test::UiWorld());
    engine::Time::SetTimeScale(0);
    WarningPanel* wait = WarningPanel::ShowPleaseWait(false, true);
    EXPECT_EQ(wait->warning_text->text, "Please wait");
    auto* ring = wait->process_indicator.get();
    EXPECT_TRUE(ring->gameObject()->activeSelf());
    EXPECT_NE(ring->GetComponent<EndlessRotation>(), nullptr);
    float before = ring->fillAmount;
    float mirror = ring->transform()->localScale().x;
    // The fill makes one turn for each whole second, so the integer part counts the turns.
    // Depending on where the second stands at the start, 1.2 seconds pass one or two of them, and
    // two mirrorings cancel out. That is why the expected sign is computed from the difference.
    auto turn = [] { return static_cast<int>(engine::Time::unscaledTime()); };
    int firstTurn = turn();
    Seconds(w, 1.2f);
    EXPECT_NE(ring->fillAmount, before);
    // Mirrored once at each turn of the fill.
    EXPECT_EQ(ring->transform()->localScale().x, (turn() - firstTurn) % 2 ? -mirror : mirror);
    // A definite progress ends the endless mode: the rotation component is gone a frame later and
    // the fill stays at the given value.
    wait->SetProgress(0.3f);
    w.Frames(1);
    EXPECT_FLOAT_EQ(ring->fillAmount, 0.3f);
    EXPECT_EQ(ring->GetComponent<EndlessRotation>(), nullptr);
    wait->HideProgressIndicator();
    EXPECT_FALSE(ring->gameObject()->activeSelf());

    WarningPanel* plug = WarningPanel::ShowNoConnection(false);
    auto* img = plug->image.get();
    EXPECT_TRUE(img->gameObject()->activeSelf());
    // Half a second is about half of the way down from 1 to 0.25, which gives an alpha near 0.625,
    // between the two limits.
    Seconds(w, 0.5f);
    EXPECT_LT(img->color.a, 0.7f);
    EXPECT_GT(img->color.a, 0.5f);
    Seconds(w, 1.5f);
    EXPECT_GT(img->color.a, 0.95f);  // down to a quarter and back
    // A tap on the picture does what the accept button does.
    int accepted = 0;
    plug->OnAccept([&] { ++accepted; }, false);
    engine::ui::PointerEventData tap;
    img->GetComponent<PointerClickHandler>()->OnPointerClick(tap);
    EXPECT_EQ(accepted, 1);
}

// This world's content has no panel template. Show still returns an object, marked as empty, and
// its setters go on returning it, so a caller can chain them without checking for null.
TEST(WarningPanel, WithoutTheTemplateEverySetterDoesNothing) {
    TestWorld w(testing_support::FrameworkWorld());
    WarningPanel* p = WarningPanel::Show("lost", false, true);
    EXPECT_TRUE(w.log.Contains("WarningPanel: no template found at the path \"WarningPanel\""));
    ASSERT_TRUE(p->is_empty_prefab);
    bool value = false;
    EXPECT_EQ(p->SetTitle("t")->OnAccept([] {}, true)->SetProgress(0.5f)->SetEndlessProgress(true), p);
    EXPECT_FALSE(p->TryGetToggleValue(value));
    EXPECT_EQ(BackKey::OpenCount(), 0);
    engine::Ref<WarningPanel> ref = p;
    // Hiding an empty panel destroys it by the next frame, without the half second a real one
    // takes.
    p->HideMessage();
    w.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_NE(ServiceContainer::container(), nullptr);  // only the component went
}

TEST(WarningPanel, TheBackKeyCancelsAndAPanelThatMustStayKeepsTheKey) {
    TestWorld w(ui_test::UiWorld());
    int sceneBack = 0, cancelled = 0;
    engine::GameObject* scene = engine::GameObject::Create("Scene");
    BackKey::SetSceneAction(scene, [&] { ++sceneBack; });
    // The back key counts as pressing cancel, so it runs the cancel action and closes the panel.
    WarningPanel* p = WarningPanel::Show("Sure?", false, true)->OnCancel([&] { ++cancelled; }, true);
    ui_test::PressBack(w);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(p->disposed);
    // A panel that refuses to close still takes the key. Otherwise the presses would reach the
    // scene's action behind a message that has to stay.
    WarningPanel* must = WarningPanel::Show("Update now", true, false)->SetBackKeyCloses(false);
    ui_test::PressBack(w);
    ui_test::PressBack(w);
    EXPECT_FALSE(must->disposed);
    EXPECT_EQ(sceneBack, 0);
}

// ---- the quit question ----------------------------------------------------------------

TEST(QuitMenu, TheBackKeyAsksASecondOneDismissesAndAcceptQuits) {
    TestWorld w(ui_test::UiWorld());
    auto* quit = engine::GameObject::Create("Menu")->AddComponent<QuitMenu>();
    // With nothing else open the key reaches the menu, which asks its question. The next press
    // goes to that question and dismisses it, so pressing twice does not quit.
    ui_test::PressBack(w);
    ASSERT_TRUE(quit->panel);
    EXPECT_EQ(quit->panel->warning_text->text, "Do you want to quit ?");
    EXPECT_TRUE(quit->panel->cancel_button->gameObject()->activeSelf());
    ui_test::PressBack(w);
    EXPECT_TRUE(quit->panel->disposed);
    EXPECT_FALSE(w->QuitRequested());
    // Cancel and a tap beside the question close it too.
    ui_test::PressBack(w);
    // Dismissing must leave the menu able to ask again, so each way of closing is followed by
    // another press that has to bring up a new question.
    ASSERT_TRUE(quit->panel);
    quit->panel->cancel_button->Press();
    EXPECT_TRUE(quit->panel->disposed);
    ui_test::PressBack(w);
    engine::ui::PointerEventData tap;
    quit->panel->OnPointerClick(tap);
    EXPECT_TRUE(quit->panel->disposed);
    ui_test::PressBack(w);
    quit->panel->accept_button->Press();
    // The request to quit is looked for one frame after the accept button was pressed.
    w.Frames(1);
    EXPECT_TRUE(w->QuitRequested());
}
