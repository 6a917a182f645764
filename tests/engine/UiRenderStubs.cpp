// Stand-ins for the few drawing symbols the UI module links against, so its tests run on
// their own. They are weak: the render module's definitions replace them when it is linked.
#include "engine/render/Render.h"

namespace engine {

[[gnu::weak]] Texture2D::Texture2D(int width, int height, Color32 fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
[[gnu::weak]] Texture2D::~Texture2D() {}
[[gnu::weak]] void Texture2D::Apply() {
    ++version_;
}
[[gnu::weak]] int Graphics::AddOverlayPass(int, std::function<void(RenderBackend&)>) {
    return 1;
}
[[gnu::weak]] void Graphics::RemoveOverlayPass(int) {}
[[gnu::weak]] void Camera::OnEnable() {}
[[gnu::weak]] void Camera::OnDisable() {}

}  // namespace engine
