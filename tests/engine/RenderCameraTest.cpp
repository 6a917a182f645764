// Cameras: screen <-> world mappings, viewports, the main camera.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
}  // namespace

TEST(RenderCamera, ScreenAndWorldRoundTrip) {
    TestWorld w;  // a 1280x720 screen
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    g->transform()->SetPosition({1, 2, -10});
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = 2.5f;
    ASSERT_EQ(Camera::main(), cam);
    EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-5f);

    // The screen's centre is the camera's point; its corners are half a view away.
    ExpectNear(cam->ScreenToWorldPoint({640, 360, 10}), {1, 2, 0});
    float halfWidth = 2.5f * 1280.0f / 720.0f;
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {1 - halfWidth, 2 - 2.5f, 0});
    ExpectNear(cam->WorldToScreenPoint({1, 4.5f, 0}), {640, 720, 10});
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(-3.2f, 1.7f, 0), Vector3(4, -0.5f, 3)})
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
    ExpectNear(cam->ScreenToViewportPoint({320, 720, 0}), {0.25f, 1, 0});
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), {1, 2, 0});
    Ray ray = cam->ScreenPointToRay({640, 360, 0});
    ExpectNear(ray.direction, {0, 0, 1});
    EXPECT_NEAR(ray.origin.x, 1, 1e-4f);

    // A camera looking at a quarter of the screen maps into its own viewport; a zoom out
    // keeps the vertical view.
    cam->rect = Rect(0.5f, 0.5f, 0.5f, 0.5f);
    ExpectNear(cam->WorldToScreenPoint({1, 2, 0}), {960, 540, 10});
    EXPECT_EQ(cam->pixelWidth(), 640);
    cam->rect = Rect(0, 0, 1, 1);
    w->screen.width = 720;
    ExpectNear(cam->ScreenToWorldPoint({360, 720, 10}), {1, 4.5f, 0});
}

TEST(RenderCamera, MainIsTheFirstEnabledTaggedCamera) {
    TestWorld w;
    auto* plain = GameObject::Create("Other")->AddComponent<Camera>();
    GameObject* a = GameObject::Create("A");
    a->tag = "MainCamera";
    auto* first = a->AddComponent<Camera>();
    GameObject* b = GameObject::Create("B");
    b->tag = "MainCamera";
    auto* second = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{plain, second}));
}
