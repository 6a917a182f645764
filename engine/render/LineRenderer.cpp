/*
 * Turns a list of points into a ribbon of triangles in screen space. Render takes the points
 * through WorldPoints, projects them, measures the distance along the line, and places two
 * vertices at each point, one on either side, before handing the mesh to the backend. The bounds
 * used for culling come from the same WorldPoints, so both follow useWorldSpace alike. Point
 * access by index is checked and logs an error instead of touching memory out of range.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

// A negative count empties the line; points below the new count keep their values.
void LineRenderer::SetPositionCount(int n) {
    positions.resize(static_cast<size_t>(std::max(0, n)));
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " is out of bounds (" +
                        std::to_string(positionCount()) + " positions)");
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.GetPosition: index " + std::to_string(index) + " is out of bounds (" +
                        std::to_string(positionCount()) + " positions)");
        return {};
    }
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) {
    positions = points;
}

int LineRenderer::GetPositions(std::vector<Vector3>& out) const {
    out = positions;
    return positionCount();
}

std::vector<Vector3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return positions;
    std::vector<Vector3> out;
    out.reserve(positions.size());
    const Matrix4x4& m = transform()->localToWorldMatrix();
    for (const Vector3& p : positions)
        out.push_back(m.MultiplyPoint(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    std::vector<Vector3> pts = WorldPoints();
    if (pts.empty()) return Renderer::bounds();
    // Half of the wider end pads the box on all four sides: widths 0.2 and 0.4 with multiplier 1
    // give 0.2.
    float half = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    Vector3 mn = pts[0], mx = pts[0];
    for (const Vector3& p : pts) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
    mn = mn - Vector3(half, half, 0);
    mx = mx + Vector3(half, half, 0);
    Vector3 c = (mn + mx) * 0.5f;
    // Depth is taken from the transform, not from the points; the z extent still spans the points.
    c.z = transform()->position().z;
    return {c, (mx - mn) * 0.5f};
}

void LineRenderer::Render(RenderContext& ctx) {
    std::vector<Vector3> pts = WorldPoints();
    if (pts.size() < 2) return;
    std::vector<Vector2> s;
    s.reserve(pts.size() + 1);
    for (const Vector3& p : pts)
        s.push_back(ctx.WorldToScreen(p));
    // Closing needs at least three points. The first is repeated at the end, so the closing
    // segment is built like the others: 3 points give n = 4 and three segments.
    const bool closed = loop && s.size() > 2;
    if (closed) s.push_back(s.front());
    const size_t n = s.size();
    // Width and colour follow the distance along the line.
    std::vector<float> along(n, 0.0f);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + (s[i] - s[i - 1]).magnitude();
    // When all points coincide the length is 0; dividing by 1 instead leaves t at 0. Segments of
    // 30 and 10 pixels give t = 0, 0.75 and 1.
    const float total = along.back() > 0 ? along.back() : 1.0f;
    auto dirAt = [&](size_t a, size_t b) { return (s[b] - s[a]).normalized(); };

    // The buffers are members, so their memory is reused from frame to frame.
    vertices_.clear();
    indices_.clear();
    for (size_t i = 0; i < n; ++i) {
        // Directions into and out of the point. On a closed line the first point and its copy at
        // the end both use the last and first segments, so their vertices meet without a gap.
        Vector2 din, dout;
        if (i > 0)
            din = dirAt(i - 1, i);
        else if (closed)
            din = dirAt(n - 2, n - 1);
        if (i + 1 < n)
            dout = dirAt(i, i + 1);
        else if (closed)
            dout = dirAt(0, 1);
        // An open end or a repeated point has only one usable direction, which then serves for
        // both.
        if (din.sqrMagnitude() == 0) din = dout;
        if (dout.sqrMagnitude() == 0) dout = din;
        Vector2 tangent = (din + dout).normalized();
        // A line that doubles straight back has directions that cancel out, so the outgoing one is
        // used.
        if (tangent.sqrMagnitude() == 0) tangent = dout.sqrMagnitude() > 0 ? dout : Vector2(1, 0);
        Vector2 normal{-tangent.y, tangent.x};
        // A mitred joint keeps the width across corners, limited so sharp turns stay short.
        Vector2 segNormal{-dout.y, dout.x};
        // At a right angle the dot product is about 0.71, stretching the offset 1.41 times. The
        // floor of 0.35 caps the stretch at about 2.86.
        float miter = 1.0f / std::max(0.35f, std::fabs(Vector2::Dot(normal, segNormal)));
        float t = along[i] / total;
        float half =
            Mathf::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier * 0.5f * ctx.pixelsPerUnit;
        Color c = Color::Lerp(startColor, endColor, t);
        Vector2 off = normal * (half * miter);
        vertices_.push_back({s[i] + off, c, {t, 1}});
        vertices_.push_back({s[i] - off, c, {t, 0}});
        if (i + 1 < n) {
            // Two triangles join this point's pair to the next: for i = 0 they are 0, 1, 3 and 0,
            // 3, 2. The last point starts no segment.
            int a = static_cast<int>(2 * i);
            for (int k : {a, a + 1, a + 3, a, a + 3, a + 2})
                indices_.push_back(k);
        }
    }
    ctx.backend->DrawGeometry(texture.get(), vertices_.data(), static_cast<int>(vertices_.size()),
                              indices_.data(), static_cast<int>(indices_.size()));
}

void RegisterLineRenderer() {
    // The vertex and index buffers are left out, since Render rebuilds them.
    RegisterComponent<LineRenderer, Renderer>("LineRenderer", [](auto& t) {
        t.Field("positions", &LineRenderer::positions)
            .Field("startWidth", &LineRenderer::startWidth)
            .Field("endWidth", &LineRenderer::endWidth)
            .Field("widthMultiplier", &LineRenderer::widthMultiplier)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("loop", &LineRenderer::loop)
            .Field("texture", &LineRenderer::texture);
    });
}

}  // namespace engine
