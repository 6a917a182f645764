// Layout components: the camera's aspect table, the bars and the zoom, edge and safe-area
// alignment, the safe-area container.
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"
#include "framework/core/GetScreen.h"
#include "framework/ui/Layout.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::Camera;
using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using testing_support::TestWorld;

namespace {

testing_support::WorldOptions Screen(int w, int h) {
    auto o = testing_support::FrameworkWorld();
    o.width = w;
    o.height = h;
    // Drawing would give the screen a pixel at least; before a window has its size it has none.
    if (w <= 0 || h <= 0) o.modules = false;
    return o;
}

// The tag counts as well as the name: the GetScreen test finds this camera ahead of an untagged
// one that is also called Main Camera. An orthographic view is twice its size high, so size 3 on a
// 4:3 screen shows 8 by 6 units.
Camera* MakeCamera(float size, Vector3 at = {0, 0, -10}) {
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    g->transform()->SetPosition(at);
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = size;
    return cam;
}

// Components whose fields must be set before their creation hook runs: added to an inactive
// object, set up, then the object is activated.
template <class T, class F>
T* AddBeforeAwake(GameObject* g, F setUp) {
    // The earlier state is put back rather than plain true, so an object that was inactive stays
    // inactive. For an active one the hook runs inside the last SetActive call, which lets tests
    // check its results without a frame.
    bool was = g->activeSelf();
    g->SetActive(false);
    T* c = g->AddComponent<T>();
    setUp(*c);
    g->SetActive(was);
    return c;
}

template <class T>
bool Has(GameObject* g) {
    return g->GetComponent<T>() != nullptr;
}

// z is not compared; a test that cares about depth checks it itself. The tolerance leaves room for
// expected values rounded to four decimals, such as 2.6667.
void ExpectXY(Vector3 got, float x, float y, const std::string& what) {
    EXPECT_NEAR(got.x, x, 1e-3f) << what;
    EXPECT_NEAR(got.y, y, 1e-3f) << what;
}

}  // namespace

TEST(SmartAspectRatio, FitsTheCameraByTheTableOfShapes) {
    struct Row {
        int w, h;
        float factor;  // of the orthographic size
        // Whether the component is still on the camera after one frame. A factor of 1 does not
        // decide this: the 5:4 and portrait rows keep their size too, yet lose the component.
        bool stays;
        const char* what;
    };
    // Rounding only picks the entry; the size comes from the exact shape. 1.996 looks up 2.00 but
    // gives 0.94217, where a true 2.00 gives 0.94118, and the tolerance is tight enough to tell
    // them apart.
    const Row rows[] = {
        {1280, 720, 1.0f, true, "16:9 keeps its view and the component"},
        {2340, 1080, 0.90141f, false, "19.5:9 comes part of the way to the 16:9 width"},
        {2160, 1080, 0.94118f, false, "18:9"},
        {1700, 1000, 1.04575f, false, "17:10 gets the 16:9 width"},
        {1280, 800, 1.11111f, false, "16:10 gets the 16:9 width"},
        {1080, 720, 1.08475f, false, "3:2"},
        {1024, 768, 1.14286f, false, "4:3 shows more of the width"},
        {1280, 1024, 1.0f, false, "below 4:3 no entry matches"},
        {720, 1280, 1.0f, false, "portrait is measured the other way round: the 16:9 entry"},
        {1996, 1000, 0.94217f, false, "1.996 rounds to 2.00: the 18:9 entry, not the 16:9 one"},
        {353, 200, 1.00724f, false, "1.765 rounds half to even, 1.76: the 16:10 entry"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestWorld w(Screen(r.w, r.h));
        Camera* cam = MakeCamera(5);
        cam->gameObject()->AddComponent<SmartAspectRatio>();
        w.Frames(1);
        EXPECT_NEAR(cam->orthographicSize, 5 * r.factor, 1e-3f);
        EXPECT_EQ(Has<SmartAspectRatio>(cam->gameObject()), r.stays);
    }
}

// Without a size there is no shape to look up, so the component must leave the camera alone and
// also stay on it, to try again in a later frame.
TEST(SmartAspectRatio, WaitsForAScreenWithASize) {
    TestWorld w(Screen(0, 0));
    Camera* cam = MakeCamera(5);
    cam->gameObject()->AddComponent<SmartAspectRatio>();
    w.Frames(2);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5);
    EXPECT_TRUE(Has<SmartAspectRatio>(cam->gameObject()));
    w->screen.width = 1024;
    w->screen.height = 768;
    w.Frames(2);
    EXPECT_NEAR(cam->orthographicSize, 5 * 1.14286f, 1e-3f);
    EXPECT_FALSE(Has<SmartAspectRatio>(cam->gameObject()));
    // A table entry of no shape is skipped rather than divided by.
    SmartAspectRatio::Aspect bad{4, 0, 1};
    // The first component has removed itself, so a second is added, with the odd entry at the
    // front where it is met before the 4:3 one. The size is reset because the fit scales what it
    // finds: from 5.714 it would end at 6.53.
    cam->orthographicSize = 5;
    AddBeforeAwake<SmartAspectRatio>(cam->gameObject(),
                                     [&](SmartAspectRatio& s) { s.aspects.insert(s.aspects.begin(), bad); });
    EXPECT_NEAR(cam->orthographicSize, 5 * 1.14286f, 1e-3f);
    // By the arithmetic of the table, 0.5 / 1.77778 = 0.28125 and 1 + 4 * (0.28125 - 1) = -1.875.
    // Dividing by that would turn the size negative, so the size comes back unchanged.
    EXPECT_FLOAT_EQ(SmartAspectRatio::SizeForAspect(5, 0.5f, 4.0f, 16.0f / 9), 5);  // no inside-out view
}

TEST(SmartAspectRatio, BarsKeepTheViewInRangeAndTheZoomKeepsTheFit) {
    // A 5:4 screen shows a 4:3 band, which the table then fits as a 4:3 screen.
    TestWorld w(Screen(1280, 1024));
    Camera* cam = MakeCamera(5);
    GameObject* g = cam->gameObject();
    // The object stays inactive until all three components are on it, so their hooks run in the
    // one activation. The fit has to measure the view with its bars: for the bare 5:4 screen the
    // table has no entry and the size would stay 5.
    g->SetActive(false);
    g->AddComponent<AspectLetterbox>();
    auto* zoom = g->AddComponent<CameraZoom>();
    g->AddComponent<SmartAspectRatio>();
    g->SetActive(true);
    // A 4:3 band across 1280 px is 1280 * 3 / 4 = 960 px high. The 64 px left over are split into
    // 32 above and 32 below.
    EXPECT_NEAR(cam->rect.height, 960.0f / 1024, 1e-5f);
    EXPECT_NEAR(cam->rect.y, 32.0f / 1024, 1e-5f);
    EXPECT_NEAR(cam->aspect(), 4.0f / 3, 1e-4f);
    EXPECT_NEAR(cam->orthographicSize, 5 * 1.14286f, 1e-3f);
    // The design size is the size before the fit: still 5 while the camera itself is at 5.714.
    EXPECT_FLOAT_EQ(zoom->GetDesignSize(), 5);

    // Scripts and animations zoom in sizes of the reference shape.
    zoom->SetDesignSize(2.8f);
    EXPECT_NEAR(cam->orthographicSize, 2.8f * 1.14286f, 1e-3f);
    // Animations reach the zoom by property name. The bound setter has to go through the same fit
    // as SetDesignSize, so writing 3 gives 3.42857 on the camera.
    const auto* props = engine::AnimatedProperties::Find("designSize");
    ASSERT_TRUE(props && !props->empty());
    auto set = props->front().bindFloat(g);
    ASSERT_TRUE(set);
    set(3.0f);
    EXPECT_NEAR(cam->orthographicSize, 3.0f * 1.14286f, 1e-3f);

    // The bars follow the screen: too wide gets them at the sides, a shape in range none.
    struct Shape {
        int w, h;
        Rect rect;
    };
    // 3200x1000 is cut to 2400 px, a shape of 2.4, with 400 px at each side. Portrait is not
    // turned round here as it is for the table: 720x1280 counts as too narrow and gets a 4:3 band
    // of 720 * 3 / 4 = 540 px, with 370 px above and below.
    for (Shape s :
         {Shape{3200, 1000, Rect(400.0f / 3200, 0, 2400.0f / 3200, 1)}, Shape{1920, 1080, Rect(0, 0, 1, 1)},
          Shape{720, 1280, Rect(0, 370.0f / 1280, 1, 540.0f / 1280)}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        w->screen.width = s.w;
        w->screen.height = s.h;
        w.Frames(1);
        EXPECT_NEAR(cam->rect.x, s.rect.x, 1e-5f);
        EXPECT_NEAR(cam->rect.y, s.rect.y, 1e-5f);
        EXPECT_NEAR(cam->rect.width, s.rect.width, 1e-5f);
        EXPECT_NEAR(cam->rect.height, s.rect.height, 1e-5f);
    }
}

// Each pair of modes is run both ways: the offset computed for a point, applied with the same
// modes, must lead back to that point. An axis with mode none has no offset and keeps its current
// coordinate.
TEST(Alignment, PositionAndOffsetsAreInverses) {
    TestWorld w(Screen(1024, 768));
    Camera* cam = MakeCamera(3, {1, -2, -10});  // a view from (-3, -5) to (5, 1)
    using H = Alignment::hAlignment;
    using V = Alignment::vAlignment;
    // Unlike both test points in x, y and z, so a kept coordinate cannot pass for a computed one.
    // z is taken from here, not from the point.
    const Vector3 current(9, 9, 7);
    for (H h : {H::none, H::left, H::center, H::right, H::centerRelative})
        for (V v : {V::none, V::top, V::center, V::bottom, V::centerRelative})
            for (Vector3 p : {Vector3(0.5f, 0.25f, 3), Vector3(-4, 2.5f, 0)}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(h)) + "/" + std::to_string(static_cast<int>(v)));
                Vector2 o = Alignment::CalculateOffsetForPosition(p, cam, h, v);
                Vector3 q = Alignment::CalculatePosition(current, cam, h, v, o.x, o.y);
                EXPECT_NEAR(q.x, h == H::none ? current.x : p.x, 1e-4f);
                EXPECT_NEAR(q.y, v == V::none ? current.y : p.y, 1e-4f);
                EXPECT_FLOAT_EQ(q.z, current.z);
                if (h == H::none) {
                    EXPECT_FLOAT_EQ(o.x, 0);
                }
                if (v == V::none) {
                    EXPECT_FLOAT_EQ(o.y, 0);
                }
            }
    // Offsets are added with their sign, not measured inwards: -3 + 0.5 = -2.5 from the left edge
    // and 1 - 0.5 = 0.5 from the top.
    ExpectXY(Alignment::CalculatePosition({}, cam, H::left, V::top, 0.5f, -0.5f), -2.5f, 0.5f, "corner");
    ExpectXY(Alignment::CalculatePosition({}, cam, H::right, V::bottom, -1, 1), 4, -4, "other corner");
    // Relative offsets are multiples of the half-view, here 4 by 3, counted from the camera at (1,
    // -2): 1 + 0.5 * 4 = 3 and -2 - 1 * 3 = -5.
    ExpectXY(Alignment::CalculatePosition({}, cam, H::centerRelative, V::centerRelative, 0.5f, -1), 3, -5,
             "shares of the half-view");
    ExpectXY(Alignment::CalculatePosition({2, 2, 0}, nullptr, H::left, V::top, 0, 0), 2, 2, "no camera");
    cam->orthographicSize = 0;  // a view of no size: shares are 0, not a division by zero
    Vector2 o = Alignment::CalculateOffsetForPosition({3, 3, 0}, cam, H::centerRelative, V::centerRelative);
    EXPECT_FLOAT_EQ(o.x, 0);
    EXPECT_FLOAT_EQ(o.y, 0);
}

TEST(Alignment, PlacesAtCreationOrStartAndWaitsForAScreen) {
    TestWorld w(Screen(0, 0));
    MakeCamera(3);
    GameObject* flag = GameObject::Create("Flag");
    flag->transform()->SetPosition({7, 7, 1});
    // The creation hook runs here while the screen is still 0x0, so this placing has to be put
    // off, not dropped.
    AddBeforeAwake<Alignment>(flag, [](Alignment& a) {
        a.hAlign = Alignment::hAlignment::right;
        a.vAlign = Alignment::vAlignment::bottom;
        a.xOffset = -1;
        a.yOffset = 0.5f;
    });
    GameObject* late = GameObject::Create("Late");
    auto* lateAlign = AddBeforeAwake<Alignment>(late, [](Alignment& a) {
        // With this off, placing is left to the start step instead of the creation hook.
        a.awakeApply = false;
        a.relative = true;  // relative modes whatever hAlign and vAlign say
        a.hAlign = Alignment::hAlignment::left;
        a.xOffset = -0.5f;
        a.yOffset = 1;
    });
    w.Frames(2);
    ExpectXY(flag->transform()->position(), 7, 7, "no screen yet: nothing to align to");
    w->screen.width = 1024;
    w->screen.height = 768;
    w.Frames(1);
    // The view is 8 by 6 around the origin: 4 - 1 = 3 from the right edge and -3 + 0.5 = -2.5 from
    // the bottom.
    ExpectXY(flag->transform()->position(), 3, -2.5f, "placed once the screen has a size");
    EXPECT_FLOAT_EQ(flag->transform()->position().z, 1);
    // -0.5 * 4 = -2 and 1 * 3 = 3. Had hAlign counted, left would have given -4 - 0.5 = -4.5.
    ExpectXY(late->transform()->position(), -2, 3, "relative modes");

    // Kept as a share of the view: a wider screen moves it out with the edge.
    late->transform()->SetPosition({2, -1.5f, 0});
    // Turns the present position into shares and overwrites hAlign with centerRelative. That is
    // why the share still holds after relative is cleared below.
    lateAlign->GetRelativePosition();
    EXPECT_EQ(lateAlign->hAlign, Alignment::hAlignment::centerRelative);
    EXPECT_NEAR(lateAlign->xOffset, 0.5f, 1e-5f);
    EXPECT_NEAR(lateAlign->yOffset, -0.5f, 1e-5f);
    lateAlign->relative = false;
    w->screen.width = 1280;
    w->screen.height = 720;
    // Applies at once, without a frame. At 16:9 the half-width is 3 * 16 / 9 = 5.3333, and half of
    // it is 2.6667; the half-height is still 3, so y does not move.
    lateAlign->SetAlignment();
    ExpectXY(late->transform()->position(), 2.6667f, -1.5f, "the same share of a wider view");
}

TEST(SafeAreaAlignment, PinsToTheSafeAreaOrTheView) {
    TestWorld w(Screen(2340, 1080));
    // Insets are pixels in the order left, top, right, bottom. The 60 px at the top lower the safe
    // edge to 5.4 - 0.6 = 4.8, while the bottom stays at -5.4.
    w->screen.safeInsets = {90, 60, 90, 0};  // 100 px a unit: the safe area is 10.8 units to each side
    Camera* cam = MakeCamera(5.4f);
    using H = SafeAreaAlignment::hAlignment;
    using V = SafeAreaAlignment::vAlignment;
    struct Row {
        H h;
        V v;
        // True aligns to the safe area, false to the whole view, which reaches 11.7 units to each
        // side.
        bool safe;
        float x, y;
    };
    // The center row uses the middle of the safe area, not of the view: (4.8 - 5.4) / 2 = -0.3,
    // and the offset of -0.5 makes it -0.8. With none on both axes the offset is ignored as well.
    for (Row r : {Row{H::left, V::top, true, -10.3f, 4.3f}, Row{H::right, V::bottom, true, 11.3f, -5.9f},
                  Row{H::center, V::center, true, 0.5f, -0.8f}, Row{H::left, V::top, false, -11.2f, 4.9f},
                  Row{H::none, V::none, true, 9, 9}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.h)) + (r.safe ? " safe" : " view"));
        ExpectXY(SafeAreaAlignment::CalculatePosition({9, 9, 0}, cam, r.h, r.v, 0.5f, -0.5f, r.safe), r.x,
                 r.y, "");
    }
    EXPECT_NEAR(SafeAreaContainer::left(), -10.8f, 1e-3f);
    EXPECT_NEAR(SafeAreaContainer::right(), 10.8f, 1e-3f);
    EXPECT_NEAR(SafeAreaContainer::top(), 4.8f, 1e-3f);
    EXPECT_NEAR(SafeAreaContainer::bottom(), -5.4f, 1e-3f);
    // With bars, the part of the safe area outside the view does not count.
    cam->rect = Rect(0.25f, 0, 0.5f, 1);
    // The view is now the middle 1170 px, 5.85 units to each side. Its left edge lies further in
    // than the safe edge at -10.8, so the view's edge is used.
    ExpectXY(SafeAreaAlignment::CalculatePosition({}, cam, H::left, V::none, 0, 0, true), -5.85f, 0, "bars");
}

TEST(SafeAreaContainer, CoversTheSafeAreaAndFollowsIt) {
    TestWorld w(Screen(2340, 1080));
    struct Row {
        engine::SafeInsets insets;
        bool ignoreX, ignoreY;
        // Expected anchors, as shares of the screen counted from the bottom left: the bottom inset
        // sets min.y and the top one max.y, so 40 px at the top give 1040 / 1080.
        Vector2 min, max;
        const char* what;
    };
    const Row rows[] = {
        {{90, 0, 90, 0}, false, false, {90.0f / 2340, 0}, {2250.0f / 2340, 1}, "notches at the sides"},
        {{90, 40, 90, 20},
         true,
         false,
         {0, 20.0f / 1080},
         {1, 1040.0f / 1080},
         "ignoreX keeps the full width"},
        {{90, 40, 90, 20}, false, true, {90.0f / 2340, 0}, {2250.0f / 2340, 1}, "ignoreY: only x moves"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        w->screen.safeInsets = r.insets;
        GameObject* panel = GameObject::Create("SafeArea", true);
        // The flags have to be in place before activation, because the hook already writes the
        // anchors; the checks below run without a frame.
        AddBeforeAwake<SafeAreaContainer>(panel, [&](SafeAreaContainer& c) {
            c.ignoreX = r.ignoreX;
            c.ignoreY = r.ignoreY;
        });
        auto* rt = panel->rectTransform();
        EXPECT_NEAR(rt->anchorMin().x, r.min.x, 1e-5f);
        EXPECT_NEAR(rt->anchorMin().y, r.min.y, 1e-5f);
        EXPECT_NEAR(rt->anchorMax().x, r.max.x, 1e-5f);
        EXPECT_NEAR(rt->anchorMax().y, r.max.y, 1e-5f);
        engine::DestroyImmediate(panel);
    }
    // A new safe area (or screen) is taken up at the next frame.
    w->screen.safeInsets = {90, 0, 90, 0};
    GameObject* panel = GameObject::Create("SafeArea", true);
    panel->AddComponent<SafeAreaContainer>();
    // Insets and width change together, and the anchors must come from the new pair: (2400 - 120)
    // / 2400 = 0.95.
    w->screen.safeInsets = {0, 0, 120, 0};
    w->screen.width = 2400;
    w.Frames(1);
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0, 1e-5f);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().x, 0.95f, 1e-5f);

    // Created without the second argument, so it has no RectTransform: the component reports the
    // object by name.
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<SafeAreaContainer>();
    EXPECT_TRUE(w.log.Contains("Cannot apply safe area - no RectTransform found on Plain"));
}

TEST(SafeAreaContainer, ARefreshBeforeTheScreenHasASizeIsTriedAgainNextFrame) {
    TestWorld w(Screen(0, 0));
    w->screen.safeInsets = {90, 0, 90, 0};
    auto* rt = GameObject::Create("SafeArea", true)->rectTransform();
    // Destroyed below while its refresh is still queued; the retry has to pass over a target that
    // is gone.
    auto* gone = GameObject::Create("Gone", true)->rectTransform();
    const Vector2 before = rt->anchorMin();
    // The area passed in belongs to the screen without a size; the retry takes the one of then.
    SafeAreaContainer::Refresh(Rect(0, 0, 0, 0), rt, false, false);
    SafeAreaContainer::Refresh(gone, false, false);
    engine::Destroy(gone->gameObject());
    w.Frames(1);
    EXPECT_EQ(rt->anchorMin(), before);  // still no screen: queued again
    w->screen.width = 2340;
    w->screen.height = 1080;
    w.Frames(1);
    EXPECT_NEAR(rt->anchorMin().x, 90.0f / 2340, 1e-5f);
    EXPECT_NEAR(rt->anchorMax().x, 2250.0f / 2340, 1e-5f);
    EXPECT_NEAR(rt->anchorMax().y, 1, 1e-5f);
}

// Cameras are added from the weakest match to the strongest: with none the width is 0, then any
// camera will do, one named Main Camera goes before it, and a tagged one before both.
TEST(GetScreen, ViewOfTheFoundCamera) {
    TestWorld w(Screen(1024, 768));
    EXPECT_EQ(GetScreen::FindCamera(), nullptr);
    EXPECT_FLOAT_EQ(GetScreen::width(), 0);
    Camera* other = GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(GetScreen::FindCamera(), other);
    Camera* named = GameObject::Create("Main Camera")->AddComponent<Camera>();
    named->orthographicSize = 3;
    named->transform()->SetPosition({1, -2, -10});
    EXPECT_EQ(GetScreen::FindCamera(), named);
    // Half-height 3 and half-width 3 * 1024 / 768 = 4, around the camera at (1, -2).
    EXPECT_FLOAT_EQ(GetScreen::left(), -3);
    EXPECT_FLOAT_EQ(GetScreen::right(), 5);
    EXPECT_FLOAT_EQ(GetScreen::top(), 1);
    EXPECT_FLOAT_EQ(GetScreen::bottom(), -5);
    EXPECT_FLOAT_EQ(GetScreen::width(), 8);
    EXPECT_FLOAT_EQ(GetScreen::height(), 6);
    ExpectXY(GetScreen::ScreenToWorldPoint({1024, 768, 0}), 5, 1, "top-right pixel");
    Camera* main = MakeCamera(2);
    EXPECT_EQ(GetScreen::FindCamera(), main);

    ScreenResolution r{1280, 720, 1};
    EXPECT_EQ(r.ToString(true), "(1280x720)");
    EXPECT_EQ(r.ToString(false), "(720x1280)");
    // 1.33333 is too far from the mode's own 1.77778, so the call returns false, logs the reason
    // and leaves the screen as it was. The matching shape below is applied.
    EXPECT_FALSE(r.SetScreen(4.0f / 3, true, true));
    EXPECT_TRUE(w.log.Contains(
        "The current aspect ratio[1.33333] is too different from the required (1280x720)[1.77778]"));
    EXPECT_EQ(w->screen.width, 1024);
    EXPECT_TRUE(r.SetScreen(16.0f / 9, true, true));
    EXPECT_EQ(w->screen.width, 1280);
    EXPECT_EQ(w->screen.height, 720);
}
