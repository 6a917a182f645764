#pragma once
// A small drawn world for render and physics tests: modules on, content from
// tests/fixtures/render, an off-screen frame of a given size and an orthographic camera at
// z -10 whose view is two units high.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

// The render fixtures' content (sorting layers Background, Default, Front).
inline WorldOptions RenderContent(bool modules) {
    WorldOptions o;
    o.contentDir = FixturesDir() / "render";
    o.modules = modules;
    return o;
}

class RenderStage {
public:
    explicit RenderStage(int width = 100, int height = 100) : world(RenderContent(true)) {
        engine::Platform::UseHeadless(width, height);
        engine::GameObject* g = engine::GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform()->SetPosition({0, 0, -10});
        camera = g->AddComponent<engine::Camera>();
        camera->orthographicSize = 1;
        camera->backgroundColor = engine::Color::black();
    }
    // A white square texture as a sprite `size` world units across, tinted `color`.
    engine::SpriteRenderer* Square(const std::string& name, engine::Color color, engine::Vector3 pos,
                                   float size = 1.0f) {
        if (!white) white = std::make_shared<engine::Texture2D>(8, 8, engine::Color32(255, 255, 255, 255));
        engine::GameObject* g = engine::GameObject::Create(name);
        g->transform()->SetPosition(pos);
        auto* r = g->AddComponent<engine::SpriteRenderer>();
        r->sprite = engine::Sprite::Create(white, engine::Rect(0, 0, 8, 8), {0.5f, 0.5f}, 8.0f / size);
        r->color = color;
        return r;
    }
    // The last drawn frame's pixel (origin bottom-left).
    static engine::Color32 Pixel(int x, int y) {
        std::vector<engine::Color32> px;
        int w = 0, h = 0;
        if (!engine::Graphics::CaptureFrame(px, w, h) || x < 0 || y < 0 || x >= w || y >= h) return {};
        return px[static_cast<size_t>(y) * w + x];
    }
    void Frame() { world.Frames(1); }

    TestWorld world;
    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::Texture2D> white;
};

}  // namespace testing_support
