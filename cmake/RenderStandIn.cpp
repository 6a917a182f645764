// Link stand-in for the render module while its sources are not in the tree: the
// definitions the other engine modules need to link (type information of the renderer
// classes, the draw call), drawing nothing. The build drops this file as soon as
// engine/render has sources of its own. Cameras and sprite renderers are registered under
// the render module's names and field names, so scene files that place them load already.
#include "engine/core/Reflection.h"
#include "engine/render/Render.h"

namespace engine {

Texture2D::~Texture2D() = default;

int Renderer::sortingLayerID() const {
    return 0;
}
Bounds Renderer::bounds() const {
    return {};
}
void Renderer::OnEnable() {}
void Renderer::OnDisable() {}

Bounds SpriteRenderer::bounds() const {
    return {};
}
void SpriteRenderer::Render(RenderContext&) {}

void Camera::OnEnable() {}
void Camera::OnDisable() {}

void RenderContext::DrawQuad(const Texture2D*, const Matrix4x4&, Rect, Rect, Color) {}

static const bool registered = [] {
    RegisterComponent<Camera>("Camera", [](auto& t) {
        t.Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("depth", &Camera::depth)
            .Field("backgroundColor", &Camera::backgroundColor);
    });
    RegisterComponent<SpriteRenderer>("SpriteRenderer", [](auto& t) {
        t.Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("sortingLayerName",
                   static_cast<std::string SpriteRenderer::*>(&Renderer::sortingLayerName))
            .Field("sortingOrder", static_cast<int SpriteRenderer::*>(&Renderer::sortingOrder));
    });
    return true;
}();

}  // namespace engine
