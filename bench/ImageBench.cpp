// Pictures: a scene background loaded from its ready-made raster against rasterising its SVG,
// and a 1280x720 screenshot encoded as PNG (targets: a raster decodes at least five times
// faster than its SVG rasterises; a screenshot encodes in under 15 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/Image.h"
#include "engine/render/RasterCache.h"

namespace {

const std::string kBackground =
    std::string(ZB_BENCH_CONTENT_DIR) + "/Resources/Art/Scenes/Scene1/Background.svg";
const std::string kMap = std::string(ZB_BENCH_CONTENT_DIR) + "/Resources/Art/Map/Background.svg";

void BM_ImageSvgRasterise(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        engine::Image img;
        // A scale just off 1 misses the raster, so the SVG is drawn.
        if (!engine::LoadImageFile(kBackground, 1.0001f, img, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(img.pixels.data());
    }
}
BENCHMARK(BM_ImageSvgRasterise)->Unit(benchmark::kMillisecond);

void BM_ImageRasterLoad(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        engine::Image img;
        if (!engine::LoadImageFile(kBackground, 1, img, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(img.pixels.data());
    }
}
BENCHMARK(BM_ImageRasterLoad)->Unit(benchmark::kMillisecond);

void BM_ImageScreenshotPNG(benchmark::State& state) {
    engine::Image img;
    std::string error, png;
    if (!engine::LoadImageFile(kMap, 1, img, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto& p : img.pixels)
        p.a = 255;  // a screenshot is opaque
    for (auto _ : state) {
        if (!engine::EncodePNG(img.pixels.data(), img.width, img.height, png, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["kB"] = static_cast<double>(png.size()) / 1024;
    state.counters["px"] = img.width * img.height;
}
BENCHMARK(BM_ImageScreenshotPNG)->Unit(benchmark::kMillisecond);

}  // namespace
