#pragma once
// Drawing off screen: SDL's software renderer and our blitter on an RGBA buffer of ours.
// Headless runs and tests draw here; no display is needed.
#include <memory>
#include <string>

#include "engine/render/SdlBackend.h"

namespace engine {

class OffscreenBackend : public SdlBackend {
public:
    // Null with `error` when SDL cannot make the surface or its renderer.
    static std::unique_ptr<OffscreenBackend> Create(int width, int height, std::string& error);

    // A new size (textures are uploaded again).
    void Resize(int width, int height);
    void Present() override {}
    bool headless() const override { return true; }

private:
    OffscreenBackend() = default;
};

}  // namespace engine
