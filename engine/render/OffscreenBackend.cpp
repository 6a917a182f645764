/*
 * Creates the offscreen surface and rebuilds it when its size changes.
 */
#include "engine/render/OffscreenBackend.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<OffscreenBackend> OffscreenBackend::Create(int width, int height, std::string& error) {
    std::unique_ptr<OffscreenBackend> b(new OffscreenBackend());
    if (!b->MakeSurfaceRenderer(nullptr, 0, width, height, error)) return nullptr;
    return b;
}

void OffscreenBackend::Resize(int width, int height) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    // Compared after clamping, so a repeated request for size 0 matches the existing 1 and does
    // not rebuild the renderer each frame.
    if (width == outputWidth() && height == outputHeight()) return;
    DropRenderer();
    std::string error;
    if (!MakeSurfaceRenderer(nullptr, 0, width, height, error)) Debug::LogError(error);
}

}  // namespace engine
