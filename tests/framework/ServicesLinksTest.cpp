// The wait for the network with its Wi-Fi question, the no-network plug and the external
// links under the ordered views.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/Settings.h"
#include "framework/services/CheckVersion.h"
#include "framework/services/ExternalLinks.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/OrderedViews.h"
#include "framework/ui/WarningPanel.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using engine::NetworkReachability;
using testing_support::TestWorld;

namespace {

// Changes the network the simulated device reports. It holds a reference to the world, so it must
// not outlive it.
struct Net {
    TestWorld& w;
    void Set(NetworkReachability r) { w->app.reachability = r; }
};

// A view standing in for any panel above the links.
struct Cover : IOrderedView {
    bool visible = true;
    void OnVisibilityChanged(bool v) override { visible = v; }
};

// Records what the manager last told the link. The test reads shown directly after each change, so
// the manager has to notify the link within the call.
struct Link : IExternalLinkView {
    bool is_static = true;
    int shows = 0, hides = 0;
    bool shown = false;
    bool IsStatic() override { return is_static; }
    void Show(bool param) override {
        shown = param;
        ++(param ? shows : hides);
    }
};

// Presses the keys in the order given. Each digit is used as an index into the gate's keys, so it
// must be a valid one, and the gate is looked up once by the caller so that all presses go to the
// same one.
void Type(GrownUpGate* g, const std::vector<int>& digits) {
    for (int d : digits)
        g->keys[static_cast<size_t>(d)]->Press();
}

}  // namespace

// Steps the wait by hand. MoveNext returns true while the wait goes on and false when loading may
// start, so each call stands for one poll of the network.
TEST(WaitAllowInternet, EndsOnAUsableNetworkAndAsksAboutWiFiOnlyOnTheCarrierNetwork) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Net net{w};

    net.Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(WaitAllowInternet().MoveNext());
    net.Set(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(WaitAllowInternet().MoveNext());  // mobile data is fine unless Wi-Fi only was asked

    // With this setting the carrier network alone no longer ends the wait, which is what brings up
    // the question.
    NetworkReachabilityHandler::SetUseWiFiOnly(true);
    auto wait = NetworkReachabilityHandler::WaitAllowLoading();
    EXPECT_TRUE(wait->MoveNext());  // the first reachability seen: no question yet
    EXPECT_FALSE(wait->dialogVisible);
    EXPECT_TRUE(wait->MoveNext());
    ASSERT_TRUE(wait->panel);
    EXPECT_EQ(wait->panel->warning_text->text, "Recommended to use WiFi only");
    bool on = false;
    // The toggle starts with the current setting, so accepting without touching it keeps Wi-Fi
    // only.
    ASSERT_TRUE(wait->panel->TryGetToggleValue(on));
    EXPECT_TRUE(on);
    EXPECT_EQ(wait->panel->toggle_text->text, "Using WiFi only");
    // Keeping Wi-Fi only: the question is answered and not asked again while nothing changes.
    WarningPanel* asked = wait->panel.get();
    asked->accept_button->Press();
    EXPECT_TRUE(NetworkReachabilityHandler::isUseWiFiOnly());
    // The wait continues because the network is still the carrier's, but these polls must not open
    // a second panel.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(wait->MoveNext());
    EXPECT_EQ(WarningPanel::current(), nullptr);

    // Unticked and accepted, or cancelled: mobile data is allowed and the wait ends.
    for (bool cancel : {false, true}) {
        // Restored in each round, because the answer in the previous one switched it off and no
        // question would appear.
        NetworkReachabilityHandler::SetUseWiFiOnly(true);
        WaitAllowInternet again;
        // Two polls are needed: the first only notes the reachability, the second opens the panel.
        again.MoveNext();
        again.MoveNext();
        ASSERT_TRUE(again.panel);
        if (cancel) {
            again.panel->cancel_button->Press();
        } else {
            again.panel->toggle->SetIsOn(false);
            again.panel->accept_button->Press();
        }
        // Both answers have the same effect: the setting is off, so the next poll accepts the
        // carrier network and ends the wait.
        EXPECT_FALSE(NetworkReachabilityHandler::isUseWiFiOnly());
        EXPECT_FALSE(again.MoveNext());
    }
}

TEST(WaitAllowInternet, WithoutNetworkItWaitsWithAMessageUntilTheNetworkOrTheCallerGivesUp) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Net net{w};
    net.Set(NetworkReachability::NotReachable);
    bool keepWaiting = true, display = true;
    // The first function says whether to keep waiting, the second whether the message may be
    // shown. Both capture by reference, so the test changes them during the wait by setting the
    // local variables.
    WaitAllowInternet wait([&] { return keepWaiting; }, [&] { return display; });
    wait.MoveNext();
    EXPECT_TRUE(wait.MoveNext());
    ASSERT_TRUE(wait.panel);
    WarningPanel* message = wait.panel.get();
    EXPECT_EQ(message->warning_text->text, "Waiting for network connection");
    EXPECT_TRUE(message->endless_process_enabled);

    // The caller hides the message for a while: it goes, and comes back when allowed.
    display = false;
    EXPECT_TRUE(wait.MoveNext());
    EXPECT_TRUE(message->disposed);
    display = true;
    EXPECT_TRUE(wait.MoveNext());
    ASSERT_TRUE(wait.panel);
    // The earlier panel was disposed and a new one opened, so the pointer has to be taken again
    // before the next disposal is checked.
    message = wait.panel.get();

    // A usable network ends the wait, and the same poll disposes the message, so it does not stay
    // behind on the screen.
    net.Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(wait.MoveNext());
    EXPECT_TRUE(message->disposed);

    net.Set(NetworkReachability::NotReachable);
    // Without a display function the message is shown. This wait ends because the caller gives up,
    // while the network is still missing, and it must clear its message just the same.
    WaitAllowInternet givingUp([&] { return keepWaiting; }, nullptr);
    givingUp.MoveNext();
    givingUp.MoveNext();
    ASSERT_TRUE(givingUp.panel);
    message = givingUp.panel.get();
    keepWaiting = false;
    EXPECT_FALSE(givingUp.MoveNext());
    EXPECT_TRUE(message->disposed);
}

TEST(NoInternetPlug, ShowsItsPlugExactlyWhileThereIsNoNetwork) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    engine::GameObject* plug = engine::GameObject::Create("Plug");
    engine::GameObject* host = engine::GameObject::Create("NoInternet");
    // The host is inactive while the component gets its plug, so the component is first enabled
    // with the field already set.
    host->SetActive(false);
    auto* p = host->AddComponent<NoInternetPlug>();
    p->plug = plug;
    host->SetActive(true);
    // Enabling with a network present hides the plug at once, before any frame runs.
    EXPECT_FALSE(plug->activeSelf());
    w->app.reachability = NetworkReachability::NotReachable;
    // The plug follows the network only as time passes, so each change is given 1.2 s before it is
    // checked.
    ui_test::Seconds(w, 1.2f);
    EXPECT_TRUE(plug->activeSelf());
    w->app.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    ui_test::Seconds(w, 1.2f);
    EXPECT_FALSE(plug->activeSelf());
    // Disabled, it stops looking.
    host->SetActive(false);
    // The plug was hidden when the host was disabled, so if the component still looked at the
    // network, it would appear here.
    w->app.reachability = NetworkReachability::NotReachable;
    ui_test::Seconds(w, 1.2f);
    EXPECT_FALSE(plug->activeSelf());
}

TEST(ExternalLinks, AStaticLinkShowsOnlyWhileNothingIsAboveIt) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    Link link;
    // A link is told its state while it is being added: with nothing above it, it is shown
    // immediately.
    ExternalLinksManager::AddLink(&link);
    EXPECT_TRUE(link.shown);
    EXPECT_EQ(OrderedViewsManager::Views().size(), 1u);

    // A dialog panel with external links opens over it, and closes.
    auto* dialog = ui_test::MakePanel<DialoguePanel>();
    dialog->contains_external_links = true;
    dialog->order_of_view = 10;
    w.Frames(1);
    dialog->ShowPannel(true, false);
    EXPECT_FALSE(link.shown);
    dialog->ShowPannel(false, false);
    EXPECT_TRUE(link.shown);

    // A full-screen ad hides every link until it closes.
    AdsInterop::SetFullscreenAdVisible(true);
    EXPECT_FALSE(link.shown);
    AdsInterop::SetFullscreenAdVisible(false);
    EXPECT_TRUE(link.shown);

    // Added again (a link disabled and enabled): still one registration.
    ExternalLinksManager::DeleteLink(&link);
    // Added twice after a single removal, and the list still has one view, so repeated adding must
    // not create a second registration that a single removal would leave behind.
    ExternalLinksManager::AddLink(&link);
    ExternalLinksManager::AddLink(&link);
    EXPECT_EQ(OrderedViewsManager::Views().size(), 1u);

    // A link that is not static goes on top of what is there.
    Cover cover;
    // An ordinary view is enough to hide a static link; it needs no links of its own.
    OrderedViewsManager::AddView(&cover, 0);
    EXPECT_FALSE(link.shown);
    Link top;
    top.is_static = false;
    // In contrast to the static link, which stays hidden under the cover, this one is placed above
    // it and the cover loses its visibility. Removing the link gives it back.
    ExternalLinksManager::AddLink(&top);
    EXPECT_TRUE(top.shown);
    EXPECT_FALSE(cover.visible);
    ExternalLinksManager::DeleteLink(&top);
    EXPECT_TRUE(cover.visible);
    OrderedViewsManager::RemoveView(&cover);
    EXPECT_TRUE(link.shown);
    ExternalLinksManager::DeleteLink(&link);
    EXPECT_TRUE(OrderedViewsManager::Views().empty());

    // A null link is refused with a log message instead of being registered.
    ExternalLinksManager::AddLink(nullptr);
    EXPECT_TRUE(w.log.Contains("ExternalLink Views: You trying add is NULL"));
}

TEST(ExternalLinks, TheLinkComponentShowsItsButtonsAndJoinsWhileEnabled) {
    TestWorld w(ui_test::UiWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    engine::GameObject* button = engine::GameObject::Create("PolicyButton");
    engine::GameObject* host = engine::GameObject::Create("PolicyLink");
    host->SetActive(false);
    auto* c = host->AddComponent<ExternalLinkComponent>();
    c->is_static = true;
    // The listeners are attached while the host is inactive, because enabling it already raises
    // the show event and later listeners would miss it.
    c->OnExternalLinkShow.AddListener(
        engine::PersistentEvent<>::Handler::Owned(c, [button] { button->SetActive(true); }));
    c->OnExternalLinkHide.AddListener(
        engine::PersistentEvent<>::Handler::Owned(c, [button] { button->SetActive(false); }));
    // Switched off first, so that finding it active after the host is enabled proves the event did
    // it.
    button->SetActive(false);
    host->SetActive(true);
    EXPECT_TRUE(button->activeSelf());
    Cover cover;
    OrderedViewsManager::AddView(&cover, 0);
    EXPECT_FALSE(button->activeSelf());
    OrderedViewsManager::RemoveView(&cover);
    EXPECT_TRUE(button->activeSelf());
    // Each disabling has to remove the view that enabling added; otherwise the list would grow
    // with every round.
    for (int i = 0; i < 3; ++i) {
        host->SetActive(false);
        host->SetActive(true);
    }
    EXPECT_EQ(OrderedViewsManager::Views().size(), 1u);
    // Destroying the host must also take its view out of the list, or the manager would keep a
    // view whose object is gone. One frame is run before the check.
    engine::Destroy(host);
    w.Frames(1);
    EXPECT_TRUE(OrderedViewsManager::Views().empty());
}

// Runs the four combinations of platform and document, each in its own world, because the platform
// is set in the options before the world is built. The expected addresses come from default
// settings.
TEST(ExternalLinks, PolicyAndSiteButtonsOpenOnlyAfterTheGrownUpsAnswer) {
    struct Case {
        engine::RuntimePlatform platform;
        bool terms;
        std::string expected;
    };
    ZunoSettingsData defaults;
    for (const Case& c : {Case{engine::RuntimePlatform::Android, false, defaults.android_policy_url},
                          Case{engine::RuntimePlatform::Android, true, defaults.android_terms_url},
                          Case{engine::RuntimePlatform::IPhonePlayer, false, defaults.ios_policy_url},
                          Case{engine::RuntimePlatform::IPhonePlayer, true, defaults.ios_terms_url}}) {
        auto o = ui_test::UiWorld();
        o.platform = c.platform;
        TestWorld w(o);
        ASSERT_TRUE(w->Boot("MainMenu"));
        auto* policy = engine::GameObject::Create("Policy")->AddComponent<OpenPolicyURL>();
        policy->openTermsOfUse = c.terms;
        EXPECT_EQ(policy->GetURL(), c.expected);
        engine::ui::PointerEventData tap;
        // The tap only opens the gate. The list of opened addresses stays empty until the answer
        // is typed, and the answer is read from the gate itself, so the test does not depend on
        // the question.
        policy->OnPointerClick(tap);
        ASSERT_NE(GrownUpGate::current(), nullptr);
        EXPECT_TRUE(w->app.openedUrls.empty());
        Type(GrownUpGate::current(), GrownUpGate::current()->answer());
        EXPECT_EQ(w->app.openedUrls, std::vector<std::string>{c.expected});

        auto* site = engine::GameObject::Create("Site")->AddComponent<OpenURL>();
        site->URL = "https://site.example/";
        site->overrideForIOS = "https://site.example/ios";
        site->OnPointerClick(tap);
        // Dismissing the gate drops the request: the count stays at 1, the policy page opened
        // before. A new tap asks again.
        GrownUpGate::current()->Dismiss();
        EXPECT_EQ(w->app.openedUrls.size(), 1u);
        site->OnPointerClick(tap);
        Type(GrownUpGate::current(), GrownUpGate::current()->answer());
        // The override replaces the address on iOS only; Android opens the general one.
        EXPECT_EQ(w->app.openedUrls.back(), c.platform == engine::RuntimePlatform::IPhonePlayer
                                                ? "https://site.example/ios"
                                                : "https://site.example/");
    }
}

TEST(ExternalLinks, APolicyButtonWithoutAnAddressTakesItselfAway) {
    TestWorld w(ui_test::UiWorld());
    // Works on a copy of the current settings and puts it in force before the boot. Both Android
    // addresses are emptied, so the button finds none whichever document it is set to open.
    ZunoSettingsData d = ZunoSettings::settings();
    d.android_policy_url.clear();
    d.android_terms_url.clear();
    ZunoSettings::Override(d);
    ASSERT_TRUE(w->Boot("MainMenu"));
    engine::GameObject* g = engine::GameObject::Create("Policy");
    g->AddComponent<OpenPolicyURL>();
    // The button is still given a frame after it is added, and then it must have deactivated its
    // own object, so that no button without a target remains on the screen.
    w.Frames(1);
    EXPECT_FALSE(g->activeSelf());
}
