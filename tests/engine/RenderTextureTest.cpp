// Textures and sprites: image files, import settings, CPU pixels.
#include <gtest/gtest.h>

#include "engine/render/Render.h"
#include "tests/support/RenderStage.h"

using namespace engine;
using testing_support::FixturesDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {
// Must call the helper by its qualified name, because this function hides the shared one inside
// its own namespace.
WorldOptions RenderContent() {
    return testing_support::RenderContent(false);
}
}  // namespace

TEST(RenderTexture, PngRowsStartAtTheBottom) {
    TestWorld w(RenderContent());
    auto t = Resources::Load<Texture2D>("Art/Pixels");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 2);
    // y counts from the bottom, so (0, 0) is the bottom left and (3, 1) the top right. The four
    // corners differ, so a flip along either axis would fail here.
    EXPECT_EQ(t->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(t->GetPixel32(3, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(t->GetPixel32(0, 1), Color32(0, 0, 255, 255));
    EXPECT_EQ(t->GetPixel32(3, 1), Color32(255, 255, 255, 128));
    EXPECT_NEAR(t->GetPixel(3, 1).a, 128 / 255.0f, 1e-6f);

    // A sprite of the same file shares the texture and defaults to a centred pivot at 100 px/unit.
    auto s = Resources::Load<Sprite>("Art/Pixels");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture, t);
    EXPECT_EQ(s->pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(s->pixelsPerUnit, 100.0f);
    // 4 px / 100 = 0.04 units wide and 2 px / 100 = 0.02 high.
    EXPECT_EQ(s->worldSize(), Vector2(0.04f, 0.02f));
    // A second load returns the same object, so a change made to a loaded sprite is seen by
    // everyone who loads it.
    EXPECT_EQ(Resources::Load<Sprite>("Art/Pixels"), s);
}

TEST(RenderTexture, SvgIsRasterisedWithItsImportSettings) {
    TestWorld w(RenderContent());
    auto s = Resources::Load<Sprite>("Art/Badge");  // 20x10, scale 2, 10 px per unit, pivot (0, 0)
    ASSERT_TRUE(s && s->texture);
    EXPECT_EQ(s->texture->width(), 40);
    EXPECT_EQ(s->texture->height(), 20);
    EXPECT_EQ(s->pivot, Vector2(0, 0));
    // The raster scale multiplies the density as well: 10 × 2 = 20 px per unit, so 40×20 pixels
    // still measure 2×1 units.
    EXPECT_EQ(s->pixelsPerUnit, 20.0f);
    EXPECT_EQ(s->worldSize(), Vector2(2, 1));  // the raster scale keeps the size in the world
    EXPECT_EQ(s->border.x, 2.0f);
    EXPECT_EQ(s->border.w, 8.0f);
    // Sampled at mid-height and well inside each half, away from edges that rasterising may blend.
    Color32 left = s->texture->GetPixel32(5, 10), right = s->texture->GetPixel32(35, 10);
    EXPECT_EQ(left, Color32(255, 0, 0, 255));
    EXPECT_EQ(right, Color32(0, 0, 255, 255));
}

TEST(RenderTexture, DamagedOrMissingFilesGiveNullWithAnError) {
    TestWorld w(RenderContent());
    // A failed load gives null and does not throw, so callers have to test the result.
    EXPECT_FALSE(Resources::Load<Texture2D>("Art/Broken"));
    EXPECT_TRUE(w.log.Contains("Broken.png"));
    EXPECT_FALSE(Resources::Load<Sprite>("Art/Missing"));
    EXPECT_TRUE(w.log.Contains("Art/Missing"));
    EXPECT_FALSE(Texture2D::FromFile((FixturesDir() / "render" / "nothing.png").string()));
}

TEST(RenderTexture, PixelsReadWriteAndVersion) {
    Texture2D t(3, 2, Color32(1, 2, 3, 4));
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(1, 2, 3, 4));
    uint64_t v = t.version();
    t.SetPixel(1, 1, Color::red());
    t.SetPixel32(7, 7, Color32(9, 9, 9, 9));  // outside: ignored
    EXPECT_EQ(t.GetPixel32(1, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(t.GetPixel32(-5, 9), t.GetPixel32(0, 1));  // reads clamp to the edge
    // Writing pixels leaves the version alone and Apply raises it, so several writes can count as
    // one change.
    EXPECT_EQ(t.version(), v);
    t.Apply();
    EXPECT_GT(t.version(), v);

    std::vector<Color32> px(6, Color32(0, 0, 0, 255));
    // Pixels are stored row by row: index 5 is 1 × 3 + 2, which is (2, 1).
    px[5] = Color32(5, 6, 7, 8);
    t.SetPixels32(px);
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(5, 6, 7, 8));
    testing_support::LogRecorder log;
    // A list of the wrong length is refused as a whole; the pixel checked below keeps its earlier
    // value.
    t.SetPixels32(std::vector<Color32>(2));
    EXPECT_TRUE(log.Contains("needs 6 pixels"));
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(5, 6, 7, 8));
    // 255 × 0.5 = 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(200, 100, 50, 255), 0.5f),
              Color32(100, 50, 25, 127));
}

TEST(RenderTexture, MaterialFilesNameTheirTexturesAndFloats) {
    TestWorld w(RenderContent());
    auto m = Resources::Load<Material>("Art/Dust");
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture, Resources::Load<Texture2D>("Art/White"));
    EXPECT_TRUE(m->HasProperty("_Alpha"));
    EXPECT_EQ(m->GetFloat("_Alpha"), 0.5f);
    // A missing float reads as 0, so use HasProperty to tell it from a property that was set to 0.
    EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
}

TEST(RenderTexture, SavedPngReadsBack) {
    testing_support::TempDir dir;
    Texture2D t(3, 2, Color32(10, 20, 30, 255));
    // One odd pixel in a corner shows a flipped image. Its alpha of 128 also shows colour loss:
    // premultiplied, 200 would be stored as 100 and come back as 199.
    t.SetPixel32(0, 0, Color32(200, 0, 0, 128));
    // Nothing here creates the "sub" folder, so SavePNG has to make it.
    std::string file = (dir.path() / "sub" / "t.png").string();
    ASSERT_TRUE(t.SavePNG(file));
    auto back = Texture2D::FromFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->GetPixels32(), t.GetPixels32());
}
