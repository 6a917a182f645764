#pragma once
// Lines: a polyline drawn as a strip of triangles, in the same sorting as other renderers.
#include <memory>
#include <vector>

#include "engine/render/Render.h"

namespace engine {

// A polyline drawn as a strip of triangles, its width and colour blended from start to end.
class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f, endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white(), endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;
    std::shared_ptr<Texture2D> texture;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n);
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points);
    int GetPositions(std::vector<Vector3>& out) const;

    Bounds bounds() const override;
    void Render(RenderContext& ctx) override;

private:
    std::vector<Vector3> WorldPoints() const;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
