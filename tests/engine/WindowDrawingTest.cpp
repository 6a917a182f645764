// A window draws the same picture whichever way it draws: the engine's blitter into the
// window's surface (a software GL, or none) or the accelerated renderer (a GPU), both held
// against the off-screen frame of the same world.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/render/WindowBackend.h"
#include "tests/support/RenderStage.h"
#include "tests/support/VirtualDisplay.h"

using namespace engine;
using testing_support::RenderStage;

namespace {

std::vector<Color32> Frame(int& w, int& h) {
    std::vector<Color32> px;
    EXPECT_TRUE(Graphics::CaptureFrame(px, w, h));
    return px;
}

// Pixels whose channels differ by more than `tolerance`.
int Differing(const std::vector<Color32>& a, const std::vector<Color32>& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d =
            std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        n += d > tolerance;
    }
    return n;
}

// The environment's video driver for the length of a test (the suite runs on SDL's dummy one).
struct VideoDriver {
    explicit VideoDriver(const char* name) {
        if (const char* v = std::getenv("SDL_VIDEODRIVER")) saved = v;
        setenv("SDL_VIDEODRIVER", name, 1);
    }
    ~VideoDriver() {
        if (saved.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    }
    std::string saved;
};

}  // namespace

// The GL drivers stay mapped to the end of the process: once unloaded, the leak check can no
// longer see their data pointing at what they allocated and reports it as lost.
static void PinGlDrivers() {
    for (const char* lib : {"libGLX_mesa.so.0", "libGL.so.1", "libGLX.so.0", "libGLdispatch.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

TEST(WindowDrawing, BlitterAndAcceleratedWindowsDrawTheOffScreenPicture) {
    PinGlDrivers();
    testing_support::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no X display and no Xvfb";
    VideoDriver x11("x11");

    const int W = 160, H = 120;  // 60 pixels a world unit
    RenderStage s(W, H);
    s.camera->backgroundColor = Color::Bytes(135, 206, 235);
    s.Square("Red", Color::red(), {-0.8f, 0.4f, 0}, 0.5f);
    s.Square("Glass", Color(0, 1, 0, 0.5f), {-0.6f, 0.2f, 0}, 0.5f)->sortingOrder = 1;
    s.Square("Turned", Color::Bytes(40, 60, 200), {-0.4f, -0.5f, 0}, 0.6f)
        ->transform()
        ->SetLocalEulerAngles({0, 0, 30});
    auto checker = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker->SetPixel32(x, y, (x + y) % 2 ? Color32(255, 255, 255, 255) : Color32(200, 40, 120, 255));
    checker->filterMode = FilterMode::Point;
    checker->Apply();
    GameObject* g = GameObject::Create("Checker");
    g->transform()->SetPosition({40.0f / 60, 20.0f / 60, 0});
    g->AddComponent<SpriteRenderer>()->sprite =
        Sprite::Create(checker, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 15.0f);

    s.Frame();
    int w = 0, h = 0;
    const std::vector<Color32> reference = Frame(w, h);
    ASSERT_EQ(w, W);
    // The reference shows the scene: the red square, the glass over it, the checker's texels.
    EXPECT_EQ(reference[static_cast<size_t>(84) * W + 28], Color32(255, 0, 0, 255));
    EXPECT_EQ(reference[static_cast<size_t>(72) * W + 46], Color32(127, 128, 0, 255));  // half green over red
    EXPECT_EQ(reference[static_cast<size_t>(66) * W + 106], Color32(200, 40, 120, 255));
    EXPECT_EQ(reference[static_cast<size_t>(66) * W + 110], Color32(255, 255, 255, 255));
    EXPECT_EQ(reference[static_cast<size_t>(10) * W + 150], Color32(135, 206, 235, 255));

    WindowOptions o{.title = "picture",
                    .width = W,
                    .height = H,
                    .resizable = false,
                    .vsync = false,
                    .highDpi = false,
                    .drawing = WindowDrawing::Blitter};
    // Without a GPU device (CI, virtual machines) the window's own choice is the blitter.
    if (!WindowBackend::HasGpuDevice()) o.drawing = WindowDrawing::Auto;
    ASSERT_TRUE(Platform::OpenWindow(o));
    Graphics::SetKeepFrames(true);
    auto* window = dynamic_cast<WindowBackend*>(Graphics::backend());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->usesBlitter());
    s.Frame();
    std::vector<Color32> blitted = Frame(w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    EXPECT_EQ(Differing(blitted, reference, 0), 0);  // the same code draws both

    o.drawing = WindowDrawing::Accelerated;
    if (!Platform::OpenWindow(o)) GTEST_SKIP() << "this display has no accelerated renderer";
    window = dynamic_cast<WindowBackend*>(Graphics::backend());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->usesBlitter());
    s.Frame();
    std::vector<Color32> accelerated = Frame(w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    // A GPU's rasteriser may place an edge pixel of the turned square differently; nothing else
    // may differ.
    EXPECT_LE(Differing(accelerated, reference, 3), 40);
    EXPECT_EQ(accelerated[static_cast<size_t>(66) * W + 106], Color32(200, 40, 120, 255));
    EXPECT_EQ(accelerated[static_cast<size_t>(72) * W + 46], reference[static_cast<size_t>(72) * W + 46]);
}

TEST(WindowDrawing, SoftwareRasterisersAreKnownByTheirGlRendererName) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"SwiftShader Device (LLVM 10.0.0)", true},
        {"AMD Radeon RX 6600 (radeonsi, navy_flounder, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
    };
    for (const auto& [name, software] : cases)
        EXPECT_EQ(WindowBackend::IsSoftwareRasterizer(name), software) << name;
}
