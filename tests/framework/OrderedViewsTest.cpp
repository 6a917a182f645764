/*
 * Checks the manager that shows the views of the highest layer and hides those below, first with
 * views that merely record what they are told, then with scene objects that register themselves.
 * Adding, moving or removing a view changes which layer is on top, and the views affected hear of
 * it through OnVisibilityChanged. The manager is static and keeps plain pointers, so a view has to
 * stay alive while it is registered.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "framework/ads/AdsInterop.h"
#include "framework/ui/OrderedViews.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::TestWorld;

namespace {
// Counts the calls and not just the last state, so a test can see a needless notification.
struct View : IOrderedView {
    int shown = 0, hidden = 0;
    bool visible = false;
    bool fail = false;
    void OnVisibilityChanged(bool v) override {
        // Throws before counting, so a failed call leaves the numbers and `visible` untouched.
        if (fail) throw std::runtime_error("view broke");
        (v ? shown : hidden)++;
        visible = v;
    }
    int told() const { return shown + hidden; }
};
}  // namespace

TEST(OrderedViews, OnlyTheTopLayerIsVisibleAndLayersComeBackInOrder) {
    TestWorld w(testing_support::FrameworkWorld());
    View a, b, top;
    OrderedViewsManager::AddView(&a, 5);
    OrderedViewsManager::AddView(&b, 5);
    EXPECT_TRUE(a.visible && b.visible);  // one layer: both shown
    OrderedViewsManager::AddView(&top, 0);
    // Order 0 asks for a new layer above the current top: 5 + 1 = 6.
    EXPECT_EQ(OrderedViewsManager::LayerOf(&top), 6);
    EXPECT_TRUE(top.visible);
    EXPECT_FALSE(a.visible || b.visible);
    // Already on top: order 0 does not lift it to a new layer.
    int before = top.told();
    OrderedViewsManager::AddView(&top, 0);
    EXPECT_EQ(OrderedViewsManager::LayerOf(&top), 6);
    EXPECT_EQ(top.told(), before);
    OrderedViewsManager::RemoveView(&top);
    EXPECT_TRUE(a.visible && b.visible);
    // Moving a view to another layer: b alone at the top.
    OrderedViewsManager::AddView(&b, 7);
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(a.visible);
    // The list runs from the lowest layer to the highest: a on 5, then b on 7.
    EXPECT_EQ(OrderedViewsManager::Views(), (std::vector<IOrderedView*>{&a, &b}));
}

TEST(OrderedViews, ALowViewStaysHiddenAndAFullScreenAdHidesAll) {
    TestWorld w(testing_support::FrameworkWorld());
    View high, low;
    OrderedViewsManager::AddView(&high, 5);
    OrderedViewsManager::AddView(&low, 2);
    EXPECT_FALSE(low.visible);
    // Told once, to hide: it was not shown for a moment first.
    EXPECT_EQ(low.hidden, 1);
    EXPECT_TRUE(
        w.log.Contains("Ordered Views: You added new View with low order and call hide. Your order: 2 < top "
                       "order: 5 of"));
    EXPECT_EQ(OrderedViewsManager::first()->value, &low);
    AdsInterop::SetFullscreenAdVisible(true);
    EXPECT_FALSE(high.visible || low.visible);
    AdsInterop::SetFullscreenAdVisible(false);
    // When the ad goes, the usual rule applies again, so the top layer returns and the low view
    // stays hidden.
    EXPECT_TRUE(high.visible);
    EXPECT_FALSE(low.visible);
}

TEST(OrderedViews, RemovingTheLastViewTellsNobodyAndFailuresAreContained) {
    TestWorld w(testing_support::FrameworkWorld());
    View only;
    OrderedViewsManager::AddView(&only, 3);
    int told = only.told();
    OrderedViewsManager::RemoveView(&only);
    EXPECT_EQ(only.told(), told);
    EXPECT_EQ(OrderedViewsManager::last(), nullptr);

    OrderedViewsManager::AddView(nullptr, 0);
    OrderedViewsManager::RemoveView(nullptr);
    EXPECT_TRUE(w.log.Contains("Ordered Views: You trying add is NULL"));
    EXPECT_TRUE(w.log.Contains("Ordered Views: You trying remove is NULL view"));

    // A view that throws is logged and dropped; the one below takes the screen.
    View below, broken;
    OrderedViewsManager::AddView(&below, 1);
    // Set before AddView, which already calls the view.
    broken.fail = true;
    OrderedViewsManager::AddView(&broken, 2);
    EXPECT_TRUE(w.log.Contains("Ordered View "));
    EXPECT_EQ(OrderedViewsManager::Views(), (std::vector<IOrderedView*>{&below}));
    EXPECT_TRUE(below.visible);
}

TEST(OrderedViews, ASceneObjectKeepsRegisteringItselfAfterTheManagerMovedIt) {
    TestWorld w(testing_support::FrameworkWorld());
    auto* first = engine::GameObject::Create("First")->AddComponent<OrderedSceneObject>();
    auto* second = engine::GameObject::Create("Second")->AddComponent<OrderedSceneObject>();
    int shownEvents = 0;
    // Subscribed after both objects exist, so it counts just the return of the first one.
    first->OnShown += [&] { ++shownEvents; };
    // The second one on top hides the first; leaving shows it again (both by the manager).
    EXPECT_FALSE(first->gameObject()->activeSelf());
    second->gameObject()->SetActive(false);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(shownEvents, 1);
    // The mark must be gone after the manager's own change: the next one is made by the object's
    // owner and has to reach the ring.
    EXPECT_FALSE(first->ignoreNext);
    // Its own disabling and enabling still leave and join the ring.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(OrderedViewsManager::last(), nullptr);
    first->gameObject()->SetActive(true);
    EXPECT_EQ(OrderedViewsManager::Views(), (std::vector<IOrderedView*>{first}));
    engine::Destroy(first->gameObject());
    // The destruction is given a frame to take effect; after it the manager must hold no pointer
    // to the object.
    w.Frames(1);
    EXPECT_EQ(OrderedViewsManager::last(), nullptr);
}
