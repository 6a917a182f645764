// Drawn frames: colours where sprites are, draw order, mirroring, render targets, materials,
// lines and overlay passes.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/OffscreenBackend.h"
#include "engine/render/Particles.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::RenderStage;

namespace {
// The tolerance applies to each channel separately, alpha included, so at the default of 2 a red
// of 253 still matches 255 while 252 does not. It absorbs rounding in blending and sampling.
bool Near(Color32 a, Color32 b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}
const Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255), kBlue(0, 0, 255, 255);
}  // namespace

TEST(RenderFrame, SpriteColourLandsWhereTheSpriteIs) {
    RenderStage s;  // 100x100 pixels, 50 pixels per unit, world (0,0) at pixel (50,50)
    // At 50 pixels per unit the centre lands on 50 + 0.5 * 50 = 75 across and 50 - 0.5 * 50 = 25
    // up, and the half size is 12.5 pixels. Row numbers therefore grow upwards, as world y does.
    s.Square("A", Color::red(), {0.5f, -0.5f, 0}, 0.5f);  // covers pixels x 63..87, y 13..37
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(75, 25), kRed));
    EXPECT_TRUE(Near(RenderStage::Pixel(64, 14), kRed));
    // The black samples sit just outside the left edge (62.5) and the top edge (37.5), and then
    // where the square would land if both axes were mirrored.
    EXPECT_TRUE(Near(RenderStage::Pixel(60, 25), kBlack));
    EXPECT_TRUE(Near(RenderStage::Pixel(75, 40), kBlack));
    EXPECT_TRUE(Near(RenderStage::Pixel(25, 75), kBlack));
    EXPECT_EQ(Graphics::drawnFrames(), 1);
    Graphics::SetDrawInterval(3);  // frames 3 and 6 of the next six are drawn
    s.world.Frames(6);
    // The single Frame() above counts 1 and two of the six world frames are drawn, which makes 3.
    EXPECT_EQ(Graphics::drawnFrames(), 3);
}

// Two squares share the centre of the screen, so the pixel there shows whichever was drawn last.
// Each row of the table states the sort keys of both and which one must end up on top.
TEST(RenderFrame, DrawOrderFollowsLayerThenOrderThenDistanceThenCreation) {
    struct Case {
        const char* name;
        std::string layerA;
        int orderA;
        float zA;
        std::string layerB;
        int orderB;
        float zB;
        bool aOnTop;
    };
    // The rows pit the keys against each other: in "layer beats order" A has order -5 against 10
    // and still wins by its layer. In "nearer z wins a tie" A was created first, so creation order
    // alone would put B on top, and only the distance rule can give red.
    const Case cases[] = {
        {"higher order wins", "Default", 2, 0, "Default", 1, 0, true},
        {"lower order loses", "Default", 0, 0, "Default", 1, 0, false},
        {"layer beats order", "Front", -5, 0, "Default", 10, 0, true},
        {"layer list order", "Background", 10, 0, "Default", 0, 0, false},
        {"nearer z wins a tie", "Default", 0, -1, "Default", 0, 1, true},
        {"farther z loses a tie", "Default", 0, 2, "Default", 0, 1, false},
        {"later created wins a full tie", "Default", 0, 0, "Default", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each row drops the previous pair of sprites and keeps the creation order
        // fixed, A before B, which the last row depends on.
        RenderStage s;
        SpriteRenderer* a = s.Square("A", Color::red(), {0, 0, c.zA});
        SpriteRenderer* b = s.Square("B", Color::green(), {0, 0, c.zB});
        a->sortingLayerName = c.layerA;
        a->sortingOrder = c.orderA;
        b->sortingLayerName = c.layerB;
        b->sortingOrder = c.orderB;
        s.Frame();
        EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), c.aOnTop ? kRed : kGreen));
    }
}

// The two squares are hidden in different ways, A by its own renderer switch and B through an
// inactive parent, so both paths to being skipped are covered in one frame.
TEST(RenderFrame, DisabledRenderersAndInactiveObjectsAreSkipped) {
    RenderStage s;
    SpriteRenderer* a = s.Square("A", Color::red(), {-0.5f, 0, 0}, 0.5f);
    SpriteRenderer* b = s.Square("B", Color::green(), {0.5f, 0, 0}, 0.5f);
    GameObject* parent = GameObject::Create("Parent");
    b->transform()->SetParent(parent->transform());
    a->SetEnabled(false);
    parent->SetActive(false);
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(25, 50), kBlack));
    EXPECT_TRUE(Near(RenderStage::Pixel(75, 50), kBlack));
    // Switching both back on proves that the black pixels came from the switches and not from
    // squares standing somewhere else.
    a->SetEnabled(true);
    parent->SetActive(true);
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(25, 50), kRed));
    EXPECT_TRUE(Near(RenderStage::Pixel(75, 50), kGreen));
}

TEST(RenderFrame, YRotationAndFlipMirrorTheSpriteAndItsChildren) {
    RenderStage s;
    auto pixels = Resources::Load<Texture2D>("Art/Pixels");  // 4x2: bottom row red, red, red, green
    ASSERT_TRUE(pixels);
    // Point filtering makes each sample return one texel's exact colour. Blending between
    // neighbours would mix red and green near the last column.
    pixels->filterMode = FilterMode::Point;
    GameObject* g = GameObject::Create("Facing");
    auto* r = g->AddComponent<SpriteRenderer>();
    // Each texel becomes 12.5 screen pixels wide, so the sprite spans x 25..75 and y 37.5..62.5,
    // with the texture's bottom row in y 37.5..50.
    r->sprite = Sprite::Create(pixels, Rect(0, 0, 4, 2), {0.5f, 0.5f}, 4.0f);  // 1 x 0.5 units: 50 x 25 px
    SpriteRenderer* child = s.Square("Hand", Color::blue(), {0, 0, 0}, 0.2f);
    child->transform()->SetParent(g->transform());
    // An offset of 0.7 units is 35 pixels, which puts the hand's centre at x 85, or at x 15 once
    // the parent is mirrored. The hand is 10 pixels wide, so it stays clear of the sprite's edges
    // at 25 and 75.
    child->transform()->SetLocalPosition({0.7f, 0, 0});
    child->sortingOrder = 1;
    // Column 31 lies inside the first texel (25..37.5) and column 69 inside the last (62.5..75).
    // These two differ in colour, so swapping them reveals a mirror.
    auto bottomLeft = [] { return RenderStage::Pixel(31, 42); };   // texel (0, 0)
    auto bottomRight = [] { return RenderStage::Pixel(69, 42); };  // texel (3, 0)
    auto hand = [](bool right) { return RenderStage::Pixel(right ? 85 : 15, 50); };

    s.Frame();
    EXPECT_TRUE(Near(bottomLeft(), kRed));
    EXPECT_TRUE(Near(bottomRight(), kGreen));
    EXPECT_TRUE(Near(hand(true), kBlue));
    EXPECT_TRUE(Near(hand(false), kBlack));

    // Half a turn about y maps x to -x for the whole hierarchy, so the child moves from the right
    // side to the left along with the picture.
    g->transform()->SetEulerAngles({0, 180, 0});
    s.Frame();
    EXPECT_TRUE(Near(bottomLeft(), kGreen));
    EXPECT_TRUE(Near(bottomRight(), kRed));
    EXPECT_TRUE(Near(hand(false), kBlue));
    EXPECT_TRUE(Near(hand(true), kBlack));

    // The turn is undone first, so the mirrored picture in this frame can come from flipX alone.
    g->transform()->SetEulerAngles({0, 0, 0});
    r->flipX = true;
    s.Frame();
    EXPECT_TRUE(Near(bottomLeft(), kGreen));
    EXPECT_TRUE(Near(bottomRight(), kRed));
}

// Pixels are edited in memory and reach the picture only through Apply(), so a frame drawn between
// the two steps must still show the old colour.
TEST(RenderFrame, TexturePixelChangesShowAfterApply) {
    RenderStage s;
    SpriteRenderer* r = s.Square("A", Color::white(), {0, 0, 0});
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), Color32(255, 255, 255, 255)));
    // The square is drawn with the stage's shared white texture, so filling that texture recolours
    // the sprite. The white tint leaves the texel colours as they are.
    auto& px = s.white->MutablePixels();
    std::fill(px.begin(), px.end(), Color32(0, 0, 255, 255));
    s.Frame();  // not applied yet: the uploaded copy still draws
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), Color32(255, 255, 255, 255)));
    s.white->Apply();
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kBlue));
    (void)r;
}

// A second camera renders the same red square into a 20x20 texture while the stage's own camera
// goes on drawing the screen. The callback runs while the target is still bound, so it can add to
// the picture.
TEST(RenderFrame, CameraDrawsIntoItsTargetAndRaisesPostRender) {
    RenderStage s;
    s.Square("Red", Color::red(), {0, 0, 0}, 0.5f);
    auto target = std::make_shared<Texture2D>(20, 20);
    GameObject* g = GameObject::Create("Mask Camera");
    g->transform()->SetPosition({0, 0, -10});
    auto* cam = g->AddComponent<Camera>();
    // The view is 2 units high over 20 pixels, so the 0.5 unit square covers about 7.5..12.5 in
    // the target. Pixel (10, 10) is inside it and (18, 18) shows the background.
    cam->orthographicSize = 1;  // 10 target pixels per unit
    cam->targetTexture = target;
    cam->backgroundColor = Color::blue();
    int hooks = 0, seenWidth = 0;
    // The lambda writes to locals of this test by reference, so it must not run after they are
    // gone. It is cleared before the second frame, which also keeps its white square out of that
    // picture.
    cam->onPostRender += [&](Camera*) {
        ++hooks;
        RenderBackend* b = Graphics::backend();
        // A width of 20 here, rather than the screen's 100, shows which surface is bound while the
        // callback runs.
        seenWidth = b->width();
        // Draw into the bound target: a white square over its bottom-left corner.
        Vertex v[4] = {{{0, 0}, Color::white(), {}},
                       {{3, 0}, Color::white(), {}},
                       {{3, 3}, Color::white(), {}},
                       {{0, 3}, Color::white(), {}}};
        // Two triangles sharing the diagonal from corner 0 to corner 2 make up the quad.
        int idx[6] = {0, 1, 2, 0, 2, 3};
        b->DrawGeometry(nullptr, v, 4, idx, 6);
    };
    s.Frame();
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(seenWidth, 20);
    EXPECT_TRUE(Near(target->GetPixel32(10, 10), kRed));
    EXPECT_TRUE(Near(target->GetPixel32(18, 18), kBlue));
    EXPECT_TRUE(Near(target->GetPixel32(1, 1), Color32(255, 255, 255, 255)));
    // The screen camera still draws the screen.
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kRed));
    EXPECT_TRUE(Near(RenderStage::Pixel(5, 5), kBlack));

    // Without clearing, the target keeps its pixels from frame to frame.
    cam->clearFlags = CameraClearFlags::Nothing;
    // An empty mask matches no layer, so the camera draws nothing and whatever the target shows
    // afterwards was there before the frame.
    cam->cullingMask = 0;
    cam->onPostRender.Clear();
    // The green mark replaces a blue background pixel; a camera that still cleared would paint it
    // blue again. Apply() has to follow so that the change counts for drawing.
    target->SetPixel32(18, 18, kGreen);
    target->Apply();
    s.Frame();
    EXPECT_TRUE(Near(target->GetPixel32(18, 18), kGreen));
    // The red is left over from the previous frame, since no sprite was drawn into the target this
    // time.
    EXPECT_TRUE(Near(target->GetPixel32(10, 10), kRed));
}

// The steps share one material, so each step undoes the setting of the one before it where that
// would spoil the next check.
TEST(RenderFrame, MaterialAlphaMainTextureAndEraseMask) {
    RenderStage s;
    SpriteRenderer* r = s.Square("Dust", Color::white(), {0, 0, 0}, 1.0f);  // pixels 25..75
    r->material = std::make_shared<Material>();
    r->material->SetFloat("_Alpha", 0.5f);
    s.Frame();
    // White at half alpha over black gives 255 * 0.5 = 127.5 in each colour channel, hence 128
    // with a slightly wider tolerance.
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), Color32(128, 128, 128, 255), 3));

    // A mask whose right half is open hides the right half of the drawing.
    auto mask = std::make_shared<Texture2D>(2, 1);
    // The mask's alpha decides what is hidden. Stretched over the square's pixels 25..75, its two
    // texels meet at x 50, so x 35 samples the untouched left texel and x 65 the opened right one.
    mask->SetPixel32(1, 0, Color32(0, 0, 0, 255));
    mask->Apply();
    r->material->SetFloat("_Alpha", 1.0f);
    r->material->eraseMask = mask;
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(35, 50), Color32(255, 255, 255, 255)));
    EXPECT_TRUE(Near(RenderStage::Pixel(65, 50), kBlack));
    // Opening the rest of the mask hides everything.
    mask->SetPixel32(0, 0, Color32(0, 0, 0, 1));
    mask->Apply();
    s.Frame();
    // An alpha of 1 out of 255 already hides the pixel completely, so the mask acts as a switch
    // and not as a degree of fading.
    EXPECT_TRUE(Near(RenderStage::Pixel(35, 50), kBlack));

    // The material's main texture replaces the sprite's.
    r->material->eraseMask = nullptr;
    // The mask has to be gone by now, because with both texels opened it would hide the green as
    // well.
    r->material->mainTexture = std::make_shared<Texture2D>(8, 8, Color32(0, 255, 0, 255));
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kGreen));
}

// The mask lies over the world bounds whatever the sprite's own placement: mirrored (the
// fast table walk) or turned (the general path), the same half of the screen is hidden.
TEST(RenderFrame, EraseMaskStaysOnTheWorldBoundsOfAMirroredOrTurnedSprite) {
    RenderStage s;
    SpriteRenderer* r = s.Square("Dust", Color::white(), {0, 0, 0}, 1.0f);
    auto mask = std::make_shared<Texture2D>(2, 1);
    mask->SetPixel32(1, 0, Color32(0, 0, 0, 255));
    mask->Apply();
    r->material = std::make_shared<Material>();
    r->material->eraseMask = mask;
    // Every placement leaves the white square over the same pixels, 25..75 both ways, so a change
    // on screen could only come from the mask moving with the sprite.
    struct Case {
        const char* what;
        bool flipX;
        Vector3 euler, scale;
    };
    for (const Case& c :
         {Case{"flipX", true, {}, {1, 1, 1}}, Case{"mirrored by scale", false, {}, {-1, 1, 1}},
          Case{"turned", false, {0, 0, 90}, {1, 1, 1}}}) {
        // All three settings are written on every pass, so the flip of one case does not carry
        // over into the next.
        r->flipX = c.flipX;
        r->transform()->SetLocalEulerAngles(c.euler);
        r->transform()->SetLocalScale(c.scale);
        s.Frame();
        EXPECT_TRUE(Near(RenderStage::Pixel(35, 50), Color32(255, 255, 255, 255))) << c.what;
        EXPECT_TRUE(Near(RenderStage::Pixel(65, 50), kBlack)) << c.what;
    }
}

// The line runs over the full 100 pixel width at y 50. Its colour goes from red to blue with
// distance, so the samples near the ends are almost pure and the middle is an even mix.
TEST(RenderFrame, LineRendererDrawsAStripWithBlendedColour) {
    RenderStage s;
    GameObject* g = GameObject::Create("Line");
    auto* line = g->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {-1, 0, 0});
    line->SetPosition(1, {1, 0, 0});
    line->startWidth = line->endWidth = 0.2f;  // 10 pixels
    line->startColor = Color::red();
    line->endColor = Color::blue();
    s.Frame();
    // Column 2 is about 2.5% along the line, so red is still near 255 * 0.975 = 248, which is why
    // the checks ask for more than 240 and not for a full 255.
    Color32 left = RenderStage::Pixel(2, 50), right = RenderStage::Pixel(97, 50),
            mid = RenderStage::Pixel(50, 50);
    EXPECT_GT(left.r, 240);
    EXPECT_GT(right.b, 240);
    EXPECT_NEAR(mid.r, 128, 8);
    EXPECT_NEAR(mid.b, 128, 8);
    // Half of the 10 pixel width reaches up to y 55, so y 58 must stay black.
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 58), kBlack));
    EXPECT_EQ(line->GetPosition(1), Vector3(1, 0, 0));
    testing_support::LogRecorder log;
    // The line has two positions, so index 5 is invalid and must be reported in the log. The
    // recorder has to exist before the call to catch the message.
    line->SetPosition(5, {});
    EXPECT_TRUE(log.Contains("out of bounds"));
}

TEST(RenderFrame, OverlayPassesDrawAfterCamerasInOrder) {
    RenderStage s;
    s.Square("World", Color::red(), {0, 0, 0}, 2.0f);
    // The inner lambda keeps its own copy of the colour because it runs during later frames, after
    // fill() has returned. It covers the lower half of the frame, y 0..50, and leaves the world
    // visible above.
    auto fill = [](Color c) {
        return [c](RenderBackend& b) {
            float w = static_cast<float>(b.width()), h = static_cast<float>(b.height());
            Vertex v[4] = {{{0, 0}, c, {}}, {{w, 0}, c, {}}, {{w, h / 2}, c, {}}, {{0, h / 2}, c, {}}};
            int idx[6] = {0, 1, 2, 0, 2, 3};
            b.DrawGeometry(nullptr, v, 4, idx, 6);
        };
    };
    // The pass with the higher order is added first on purpose: if passes ran in the order they
    // were added, blue would cover green at (50, 20).
    int late = Graphics::AddOverlayPass(10, fill(Color::green()));
    Graphics::AddOverlayPass(5, fill(Color::blue()));
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 20), kGreen));
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 80), kRed));
    // The handle returned by AddOverlayPass takes away just that pass, and the blue one it was
    // covering shows in the next frame.
    Graphics::RemoveOverlayPass(late);
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 20), kBlue));
}

TEST(RenderFrame, AnOverUiCameraDrawsBetweenTheUiAndLaterOverlays) {
    RenderStage s;
    constexpr int kHintLayer = 8;
    // Every layer but the hint's stays visible to the stage camera, so red on the screen can come
    // only from the second camera, whose mask is the exact opposite.
    s.camera->cullingMask = ~(1 << kHintLayer);
    s.Square("Hint", Color::red(), {0, 0, 0}, 1.0f)->gameObject()->layer = kHintLayer;
    GameObject* g = GameObject::Create("Hint Camera");
    g->transform()->SetPosition({0, 0, -10});
    auto* over = g->AddComponent<Camera>();
    over->orthographicSize = 1;
    // Clearing depth alone keeps the colours already on the screen. A colour clear at this point
    // would wipe out the green pass drawn before it.
    over->clearFlags = CameraClearFlags::Depth;
    over->cullingMask = 1 << kHintLayer;
    over->overUi = true;
    // The parameter is the fraction of the height where the fill starts: 0 covers the whole frame
    // and 0.7 covers y 70..100.
    auto fill = [](Color c, float from) {
        return [c, from](RenderBackend& b) {
            float w = static_cast<float>(b.width()), h = static_cast<float>(b.height());
            Vertex v[4] = {{{0, h * from}, c, {}}, {{w, h * from}, c, {}}, {{w, h}, c, {}}, {{0, h}, c, {}}};
            int idx[6] = {0, 1, 2, 0, 2, 3};
            b.DrawGeometry(nullptr, v, 4, idx, 6);
        };
    };
    Graphics::AddOverlayPass(0, fill(Color::green(), 0));      // the canvases
    Graphics::AddOverlayPass(500, fill(Color::blue(), 0.7f));  // a developer overlay
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kRed));
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 90), kBlue));
    EXPECT_TRUE(Near(RenderStage::Pixel(5, 5), kGreen));  // it does not clear what the UI drew
    // Without the flag the camera draws before the overlay passes, so the full green fill of pass
    // 0 hides the hint.
    over->overUi = false;
    s.Frame();
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kGreen));
}

TEST(RenderFrame, SceneFilesBuildRenderComponents) {
    RenderStage s;
    ASSERT_TRUE(SceneManager::LoadScene("Stage"));
    // The frames give the loaded objects time to start, so that the burst has been emitted by the
    // time its particles are counted below.
    s.world.Frames(2);
    auto* badge = GameObject::Find("Badge");
    ASSERT_TRUE(badge);
    auto* r = badge->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(r && r->sprite);
    EXPECT_EQ(r->sortingLayerName, "Front");
    // Index 2, counted from 0, fits the draw order tested above, where Background lies under
    // Default and Front over it.
    EXPECT_EQ(r->sortingLayerIndex(), 2);
    EXPECT_EQ(r->sortingOrder, 3);
    EXPECT_TRUE(r->flipX);
    auto* box = badge->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, Vector2(0.08f, 0.08f));
    auto* sparks = GameObject::Find("Sparks")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(sparks);
    // The size is asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(sparks->bursts.size(), 1u);
    EXPECT_EQ(sparks->bursts[0].count, 7);
    EXPECT_EQ(sparks->startLifetime.min, 0.5f);
    EXPECT_EQ(sparks->startLifetime.max, 1.0f);
    EXPECT_EQ(sparks->particleCount(), 7);
    auto* line = GameObject::Find("Trail")->GetComponent<LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positionCount(), 2);
    auto* cam = Camera::main();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->orthographicSize, 1.0f);
    // The badge (green, 0.08 units: 4 pixels) sits at the centre of the frame.
    EXPECT_TRUE(Near(RenderStage::Pixel(50, 50), kGreen));
}

TEST(RenderFrame, ThreadedDrawingMatchesOneThread) {
    // Many overlapping sprites, upright, mirrored, rotated, tinted and fading, in a frame big
    // enough to be drawn in bands; the bands must give exactly the one-thread picture.
    auto draw = [](int threads) {
        RenderStage s(320, 240);
        // The cast is unchecked, so this test needs the stage's backend to really be an
        // SdlBackend.
        static_cast<SdlBackend*>(Graphics::backend())->SetDrawThreads(threads);
        s.camera->orthographicSize = 3;
        // All values come from i, so both runs build the same scene. For i = 3, x is 111 % 80 / 10
        // - 4 = -0.9 and y is 159 % 50 / 10 - 2.5 = -1.6. The view is 8 by 6 units, so every
        // centre is inside it.
        for (int i = 0; i < 120; ++i) {
            float x = static_cast<float>((i * 37) % 80) / 10.0f - 4.0f,
                  y = static_cast<float>((i * 53) % 50) / 10.0f - 2.5f;
            SpriteRenderer* r = s.Square(
                "S", Color(0.3f + (i % 7) * 0.1f, 0.9f - (i % 5) * 0.15f, 0.5f, 0.4f + (i % 3) * 0.3f),
                {x, y, 0}, 0.4f + (i % 4) * 0.3f);
            // With 120 sprites on six orders there are many ties, and because the sprites are
            // translucent a tie resolved differently would change the picture.
            r->sortingOrder = i % 6;
            if (i % 5 == 0) r->transform()->SetEulerAngles({0, 0, 17.0f * i});
            // This replaces the tilt set on the line above where both conditions hold, as for i =
            // 5, so those sprites are mirrored and not tilted.
            if (i % 4 == 1) r->transform()->SetEulerAngles({0, 180, 0});
        }
        s.Frame();
        std::vector<Color32> px;
        int w = 0, h = 0;
        Graphics::CaptureFrame(px, w, h);
        return px;
    };
    auto one = draw(1), four = draw(4);
    ASSERT_EQ(one.size(), 320u * 240u);
    // No tolerance is allowed: one pixel that differs where two bands meet fails the test.
    EXPECT_TRUE(one == four);
    int lit = 0;
    for (auto& p : one)
        lit += p.r > 0 || p.g > 0;
    // Two black frames would also be equal. Asking for more than 20000 of the 76800 pixels to be
    // lit makes sure there was a picture to compare.
    EXPECT_GT(lit, 20000);
}
