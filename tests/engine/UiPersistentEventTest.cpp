// Events wired in scene files: a button calling a registered method with an object argument.
#include <gtest/gtest.h>

#include "engine/core/PersistentEvent.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "tests/engine/UiTestSupport.h"

using namespace ui_test;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {
// Stands in for a game script as the target of the wired calls. Each method appends one string, so
// a test can check which methods ran, in what order and with which argument.
struct MenuProbe : Component {
    std::vector<std::string> calls;
    void ChangeLanguage(GameObject* go) {
        calls.push_back("lang:" + (go ? go->name() : std::string("null")));
    }
    void Count(int n) { calls.push_back("count:" + std::to_string(n)); }
    void SetMusic(bool on) { calls.push_back(std::string("music:") + (on ? "on" : "off")); }
    void Ping() { calls.push_back("ping"); }
};
// The initialiser runs before main, so the type is known by the time a test loads a scene that
// names it. Calls find methods by the strings given here, so a method left out of the table cannot
// be wired.
const bool probeRegistered = RegisterComponent<MenuProbe>("MenuProbe", [](FieldTable<MenuProbe>& t) {
    t.Method("ChangeLanguage", &MenuProbe::ChangeLanguage)
        .Method("Count", &MenuProbe::Count)
        .Method("SetMusic", &MenuProbe::SetMusic)
        .Method("Ping", &MenuProbe::Ping);
});

WorldOptions UiFixtures() {
    WorldOptions o;
    o.contentDir = testing_support::FixturesDir() / "ui";
    return o;
}
}  // namespace

TEST(UiPersistentEvent, SceneFileButtonCallsMethodsWithArguments) {
    TestWorld w(UiFixtures());
    // A true result means the load has begun, not that the objects exist, so frames must run until
    // the menu appears.
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    ASSERT_TRUE(w.RunUntil([] { return GameObject::Find("Menu") != nullptr; }, 1.0f));
    auto* probe = GameObject::Find("Menu")->GetComponent<MenuProbe>();
    GameObject* panel = GameObject::Find("Canvas/Panel");
    ASSERT_TRUE(probe && panel);

    Tap(w, {150, 150});
    // The button holds three persistent calls. Two reach the probe, in this order; the third
    // leaves no entry there, and the panel ends up inactive.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"lang:ButtonGerman", "count:3"}));
    EXPECT_FALSE(panel->activeSelf());

    // Without an argument, a one-argument method gets the event's own value.
    probe->calls.clear();
    Tap(w, {450, 150});
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"music:off"}));

    // Copies keep their persistent calls, remapped inside the copy; code listeners stay behind.
    auto* button = GameObject::Find("Canvas/ButtonGerman")->GetComponent<Button>();
    int codeClicks = 0;
    button->onClick.AddListener([&codeClicks] { ++codeClicks; });
    GameObject* copy = Instantiate(button->gameObject(), button->transform()->parent());
    auto* copied = copy->GetComponent<Button>();
    ASSERT_EQ(copied->onClick.GetPersistentEventCount(), 3);
    // The button passes itself as the argument. That reference lies inside the copied object, so
    // it now points at the copy, while the probe lies outside it and stays the shared target.
    EXPECT_EQ(copied->onClick.calls[0].arg.object.get(), copy);
    EXPECT_EQ(copied->onClick.calls[0].target.get(), probe);
    EXPECT_EQ(copied->onClick.ListenerCount(), 0u);
    probe->calls.clear();
    copied->Press();
    // The argument is now the copy, so this also expects a copy to keep its source's name.
    EXPECT_EQ(probe->calls.at(0), "lang:ButtonGerman");
    EXPECT_EQ(codeClicks, 0);
    button->Press();
    EXPECT_EQ(codeClicks, 1);

    // A call to a method that was never registered is logged, and nothing else happens.
    PersistentEvent<> ev;
    PersistentCall call;
    call.targetObject = probe->gameObject();
    call.target = probe;
    call.method = "Nope";
    ev.calls.push_back(call);
    ev.Invoke();
    EXPECT_TRUE(w.log.Contains("no bindable method 'Nope'"));
}

TEST(UiPersistentEvent, AnUnknownMethodInAFileNamesThePlace) {
    TestWorld w(UiFixtures());
    ASSERT_TRUE(SceneManager::LoadScene("BadMenu"));
    // The load is accepted at first; the bad method name comes to light while these frames run.
    w.Frames(3);
    EXPECT_EQ(GameObject::Find("Menu"), nullptr);  // nothing half-made
    // The message gives the file, the object's path and the index of the call within the event.
    EXPECT_TRUE(w.log.Contains("BadMenu.json: Canvas/Button: Button.onClick[0]"));
    EXPECT_TRUE(w.log.Contains("\"NoSuchMethod\""));
}
