// Wiping: the share of the mask a known stroke opens, what the drawn frame shows through it,
// strokes outside the dust or before the game, the strict share test and the final fade.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/scenes/Wiping.h"
#include "tests/game/PointerSupport.h"
#include "tests/support/TestWorld.h"

using engine::Color32;
using engine::Vector2;
using game::MaskCamera;
using testing_support::TestWorld;

namespace {

// A red picture under grey dust, both 2 × 2 units at the origin; a 100 × 50 mask with a
// 10 × 10 pixel square brush (scale 1); the camera shows 72 pixels a unit.
struct WipeStage {
    TestWorld w{[] {
        testing_support::WorldOptions o;
        o.modules = true;
        return o;
    }()};
    MaskCamera* mask = nullptr;
    game::Cleaning* cleaning = nullptr;
    engine::SpriteRenderer* dust = nullptr;
    // Stands for a loaded material, which everything that names it shares.
    std::shared_ptr<engine::Material> loaded = std::make_shared<engine::Material>();

    WipeStage() {
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        Square("Picture", Color32(255, 0, 0, 255), 0);
        dust = Square("Dust", Color32(128, 128, 128, 255), 1);
        dust->material = loaded;
        dust->gameObject()->AddComponent<engine::BoxCollider2D>()->size = {2, 2};

        engine::GameObject* m = engine::GameObject::Create("MaskCamera");
        m->SetActive(false);  // the fields are in place before it wakes
        mask = m->AddComponent<MaskCamera>();
        mask->dust = dust->gameObject();
        mask->Width = 100;
        mask->Height = 50;
        mask->scale = 1;
        mask->eraser_material = std::make_shared<engine::Material>();
        mask->eraser_material->mainTexture =
            std::make_shared<engine::Texture2D>(10, 10, Color32(255, 255, 255, 255));
        m->SetActive(true);
        engine::GameObject* c = engine::GameObject::Create("Cleaning");
        c->AddComponent<game::InputManager>();
        cleaning = c->AddComponent<game::Cleaning>();
        w.Frames(1);
    }
    engine::SpriteRenderer* Square(const char* name, Color32 colour, int order) {
        auto* r = engine::GameObject::Create(name)->AddComponent<engine::SpriteRenderer>();
        r->sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(8, 8, colour),
                                           engine::Rect(0, 0, 8, 8), {0.5f, 0.5f}, 4.0f);
        r->sortingOrder = order;
        return r;
    }
    int Open() const {
        const auto& px = mask->mask()->GetPixels32();
        return static_cast<int>(std::count_if(px.begin(), px.end(), [](Color32 c) { return c.a != 0; }));
    }
    // Mask pixel (x, y) to a world point: the mask lies over the dust's bounds.
    static Vector2 World(float x, float y) { return {x / 50.0f - 1.0f, y / 25.0f - 1.0f}; }
    static Color32 PixelAt(Vector2 world) {
        Vector2 s = game_test::ScreenOf(world);
        std::vector<Color32> px;
        int w = 0, h = 0;
        engine::Graphics::CaptureFrame(px, w, h);
        return px[static_cast<size_t>(s.y) * static_cast<size_t>(w) + static_cast<size_t>(s.x)];
    }
};

}  // namespace

TEST(Wiping, AStrokeOpensTheMaskAlongItsWholeWayAndShowsThePictureThere) {
    WipeStage s;
    // Before the game starts, rubbing opens nothing.
    game_test::DragAlong(s.w, WipeStage::World(25, 25), WipeStage::World(75, 25), 4);
    EXPECT_EQ(s.Open(), 0);

    s.mask->isGameStarted = true;
    // From mask x 25 to 75 on row 25 in four frames (12.5 pixels a frame, more than the
    // brush): the brush is stamped all along, so the stroke is 60 × 10 pixels with no gap.
    game_test::DragAlong(s.w, WipeStage::World(25, 25), WipeStage::World(75, 25), 4);
    EXPECT_NEAR(s.Open(), 600, 12);
    EXPECT_FLOAT_EQ(MaskCamera::CleaningPercent(*s.mask->mask()), s.Open() / 5000.0f);
    EXPECT_FALSE(s.mask->isTaskCompleted);
    s.w.Frames(1);
    EXPECT_TRUE(WipeStage::PixelAt(WipeStage::World(50, 25)) == Color32(255, 0, 0, 255));      // rubbed
    EXPECT_TRUE(WipeStage::PixelAt(WipeStage::World(50, 40)) == Color32(128, 128, 128, 255));  // dusty

    // Outside the dust nothing opens, also when the finger then slides onto the screen around it.
    int before = s.Open();
    game_test::DragAlong(s.w, {1.5f, 1.5f}, {1.8f, -1.5f}, 6);
    EXPECT_EQ(s.Open(), before);
}

TEST(Wiping, PassingAFifthFadesTheDustFromHalfToNothingInASecond) {
    WipeStage s;
    s.mask->isGameStarted = true;
    // Exactly a fifth open (rows 0 to 9): a hole inside it adds nothing and does not end the game.
    auto& px = s.mask->mask()->MutablePixels();
    std::fill(px.begin(), px.begin() + 1000, Color32(255, 255, 255, 255));
    s.mask->mask()->Apply();
    game_test::TapAt(s.w, WipeStage::World(50, 5));
    EXPECT_EQ(s.Open(), 1000);
    EXPECT_FALSE(s.mask->isTaskCompleted);
    EXPECT_FLOAT_EQ(s.dust->material->GetFloat("_Alpha"), 1.0f);
    // One more row of the brush passes the share.
    game_test::Press(s.w, WipeStage::World(50, 6));
    s.w.Frames(1);
    EXPECT_GT(s.Open(), 1000);
    EXPECT_TRUE(s.mask->isTaskCompleted);
    s.w.Frames(1);
    EXPECT_NEAR(s.dust->material->GetFloat("_Alpha"), 0.5f, 0.02f);
    EXPECT_FALSE(s.mask->IsImageShown());
    s.w.Frames(60);
    EXPECT_FLOAT_EQ(s.dust->material->GetFloat("_Alpha"), 0.0f);
    EXPECT_TRUE(s.mask->IsImageShown());
    s.w.Frames(1);
    EXPECT_TRUE(s.cleaning->b_end);
    // The dust's material is its own: the loaded one it came from is not changed.
    EXPECT_EQ(s.dust->material->eraseMask, s.mask->mask());
    EXPECT_FALSE(s.loaded->eraseMask);
    EXPECT_FALSE(s.loaded->HasProperty("_Alpha"));
}
