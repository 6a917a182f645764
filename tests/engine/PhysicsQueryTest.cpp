// 2D point and ray queries: shapes, topmost-first order, what never hits.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// The box is centred on pos, so the default size reaches 0.5 to each side. Callers get the
// collider and reach its object through gameObject().
BoxCollider2D* Box(const std::string& name, Vector3 pos, Vector2 size = {1, 1}) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    auto* b = g->AddComponent<BoxCollider2D>();
    b->size = size;
    return b;
}
SpriteRenderer* WithRenderer(Component* c, const std::string& layer, int order) {
    auto* r = c->gameObject()->AddComponent<SpriteRenderer>();
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}
std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs)
        out.push_back(c->name());
    return out;
}
}  // namespace

TEST(PhysicsQuery, PointHitsComeTopmostFirst) {
    TestWorld w(testing_support::RenderContent(false));  // layers Background, Default, Front
    // Reaches 2 to each side, so at (1.5, 1.5) it is hit alone, while the unit boxes end at 0.5.
    auto* back = Box("Back", {0, 0, 0}, {4, 4});
    WithRenderer(back, "Background", 50);
    auto* low = Box("Low", {0, 0, 0});
    WithRenderer(low, "Default", 1);
    auto* high = Box("High", {0, 0, 0});
    WithRenderer(high, "Default", 2);
    auto* front = Box("Front", {0, 0, 5});
    WithRenderer(front, "Front", -3);
    auto* nearer = Box("Nearer", {0, 0, -1});  // no renderer: Default layer, order 0
    auto* older = Box("Older", {0, 0, 0});
    auto* newer = Box("Newer", {0, 0, 0});
    // A collider on a child sorts with its parent's renderer.
    auto* child = Box("Child", {0, 0, 0});
    child->transform()->SetParent(front->transform());

    // The layer decides first: Front leads despite order -3 and Back comes last despite order 50.
    // Within Default the higher order wins (2, 1, then 0). Among the three of order 0 the smaller
    // z comes first, and at equal z the newer object.
    std::vector<std::string> expected{"Child", "Front", "High", "Low", "Nearer", "Newer", "Older", "Back"};
    auto all = Physics2D::OverlapPointAll({0.2f, 0.2f});
    EXPECT_EQ(Names(all), expected);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), child);
    // A ray of zero direction is a point query at its origin, whatever length is given, and
    // reports that origin as the hit point.
    RaycastHit2D hit = Physics2D::Raycast({0.2f, 0.2f}, Vector2::zero(), 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), child);
    EXPECT_EQ(hit.transform.get(), child->transform());
    EXPECT_EQ(hit.point, Vector2(0.2f, 0.2f));
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 1.5f}), back);
    EXPECT_FALSE(Physics2D::Raycast({3, 3}, Vector2::zero()));

    // Disabled colliders, inactive objects, masked layers and (when asked) triggers never hit.
    child->SetEnabled(false);
    front->gameObject()->SetActive(false);
    // The default mask leaves this layer out; naming AllLayers, as below, brings the box back to
    // the top.
    high->gameObject()->layer = 2;  // ignore-raycast layer
    low->isTrigger = true;
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0.2f})),
              (std::vector<std::string>{"Nearer", "Newer", "Older", "Back"}));
    EXPECT_EQ(Physics2D::OverlapPointAll({0.2f, 0.2f}, Physics2D::AllLayers).front(), high);
    Physics2D::SetQueriesHitTriggers(true);
    Destroy(nearer->gameObject());
    // Destroy takes effect at the end of a frame, so one must run first. Low, a trigger of order
    // 1, then lies above Newer and Older.
    w.Frames(1);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), low);
    (void)older;
    (void)newer;
}

TEST(PhysicsQuery, ShapesFollowTheWorldMatrix) {
    TestWorld w;
    auto* rotated = Box("Rotated", {10, 0, 0}, {2, 0.2f});
    // Now 0.1 to each side in x and 1 in y: (10, 0.9) hits and (10.5, 0) misses.
    rotated->transform()->SetEulerAngles({0, 0, 90});  // now tall and thin
    auto* mirrored = Box("Mirrored", {20, 0, 0}, {1, 1});
    mirrored->offset = {1, 0};
    // Half a turn about y moves the box's centre from x = 21 to x = 19.
    mirrored->transform()->SetEulerAngles({0, 180, 0});  // the offset points left
    GameObject* c = GameObject::Create("Circle");
    c->transform()->SetPosition({30, 0, 0});
    c->transform()->SetLocalScale({2, 1, 1});
    auto* circle = c->AddComponent<CircleCollider2D>();
    // A circle stays a circle under uneven scale: (30, 0.95) hits although the y scale alone would
    // give a radius of 0.5.
    circle->radius = 0.5f;  // world radius 1 (the larger scale)
    GameObject* p = GameObject::Create("Triangle");
    p->transform()->SetPosition({40, 0, 0});
    auto* tri = p->AddComponent<PolygonCollider2D>();
    // The long side is x + y = 2 from the object's position: (0.5, 0.5) lies inside, (1.5, 1.5)
    // outside, and the corner itself counts as a hit.
    tri->points = {{0, 0}, {2, 0}, {0, 2}};

    struct Case {
        Vector2 point;
        const Collider2D* expected;
    };
    const Case cases[] = {
        {{10, 0.9f}, rotated},    {{10.5f, 0}, nullptr}, {{19, 0}, mirrored},   {{21, 0}, nullptr},
        {{30.9f, 0}, circle},     {{31.1f, 0}, nullptr}, {{30, 0.95f}, circle}, {{40.5f, 0.5f}, tri},
        {{41.5f, 1.5f}, nullptr}, {{40, 0}, tri},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.point.x << "," << k.point.y);
        EXPECT_EQ(Physics2D::OverlapPoint(k.point), k.expected);
    }
}

TEST(PhysicsQuery, RaysHitNearestFirstAndCameraRaysArePointQueries) {
    TestWorld w;
    // Created before the nearer box, so order of creation cannot pass for order of distance.
    auto* farBox = Box("Far", {5, 0, 0});
    auto* nearBox = Box("Near", {2, 0, 0});
    // The direction's length does not matter: the near side lies at 2 - 0.5 = 1.5, so the distance
    // is 1.5 and not 0.5, and the fraction is 1.5 / 10 = 0.15.
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {3, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), nearBox);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.15f, 1e-4f);
    auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider.get(), farBox);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 1.0f));  // too short
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}, 10));   // wrong way

    GameObject* g = GameObject::Create("Main Camera");
    g->transform()->SetPosition({0, 0, -10});
    auto* cam = g->AddComponent<Camera>();
    // A point inside Far, which spans x 4.5 to 5.5. The later miss at 3.5 falls in the gap after
    // Near, which ends at 2.5.
    Vector3 screen = cam->WorldToScreenPoint({5, 0.2f, 0});
    RaycastHit2D viaCamera = Physics2D::GetRayIntersection(cam->ScreenPointToRay(screen));
    ASSERT_TRUE(viaCamera);
    EXPECT_EQ(viaCamera.collider.get(), farBox);
    EXPECT_FALSE(Physics2D::GetRayIntersection(cam->ScreenPointToRay(cam->WorldToScreenPoint({3.5f, 0, 0}))));

    // 3D rays do not see 2D colliders: the same ray that found Far leaves this empty.
    RaycastHit none;
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay(screen), none, 500));
    EXPECT_FALSE(none.collider);
}
