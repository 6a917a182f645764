// Cameras: viewports, projection and the screen <-> world mappings.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/render/Render.h"

namespace engine {

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array<std::pair<CameraClearFlags, std::string_view>, 4> values{
        {{CameraClearFlags::Skybox, "Skybox"},
         {CameraClearFlags::SolidColor, "SolidColor"},
         {CameraClearFlags::Depth, "Depth"},
         {CameraClearFlags::Nothing, "Nothing"}}};
};

namespace {
// Plain pointers that own nothing: OnEnable adds a camera and OnDisable takes it out. The list is
// in order of enabling, so main and allCameras go by instance ID instead.
Static<std::vector<Camera*>> g_cameras;

// Camera space: x right, y up, z forward (the camera looks along its +z).
struct Projection {
    Rect px;
    // hh is half the visible height: in world units for an orthographic camera, and per unit of
    // distance for a perspective one, where callers multiply it by z.
    float hh, aspect;
    bool ortho;
};
Projection ProjectionOf(const Camera& c) {
    Projection p;
    p.px = c.pixelRect();
    p.aspect = c.aspect();
    p.ortho = c.orthographic;
    // A field of view of 60 degrees gives tan(30°), about 0.577. The clamp to 1..179 keeps the
    // tangent positive and finite.
    p.hh = c.orthographic ? c.orthographicSize
                          : std::tan(Mathf::Clamp(c.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    return p;
}
}  // namespace

void Camera::OnEnable() {
    auto& list = *g_cameras;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() {
    std::erase(*g_cameras, this);
}

// Of the active cameras tagged MainCamera, the one with the lowest instance ID wins, whatever
// order they were enabled in. Null when there is none.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : *g_cameras)
        if (c->CompareTag("MainCamera") && c->isActiveAndEnabled() &&
            (!best || c->GetInstanceID() < best->GetInstanceID()))
            best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : *g_cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::sort(out.begin(), out.end(),
              [](Camera* a, Camera* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

Rect Camera::pixelRect() const {
    float w, h;
    if (targetTexture) {
        w = static_cast<float>(targetTexture->width());
        h = static_cast<float>(targetTexture->height());
    } else {
        Engine* e = Engine::Current();
        w = e ? static_cast<float>(e->screen.width) : 0.0f;
        h = e ? static_cast<float>(e->screen.height) : 0.0f;
    }
    // The two corners are clamped separately, so a part outside the target is cut off rather than
    // shifted: x = -0.25 with width 0.5 leaves 0 to 0.25, which is 200 of 800 pixels.
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const {
    return Mathf::RoundToInt(pixelRect().width);
}
int Camera::pixelHeight() const {
    return Mathf::RoundToInt(pixelRect().height);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rectangle counts as square, which spares the projections a division by zero.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Built with a scale of one, so the object's own scale does not stretch the view.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Projection p = ProjectionOf(*this);
    Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    // A perspective view widens with depth. A z close to 0 is replaced by 1e-6 to avoid dividing
    // by zero. Points behind the camera keep their negative z, so they come out mirrored, and the
    // returned z tells them apart.
    float hh = p.ortho ? p.hh : p.hh * (std::fabs(v.z) > 1e-6f ? v.z : 1e-6f);
    return {p.px.x + (v.x / (hh * p.aspect) * 0.5f + 0.5f) * p.px.width,
            p.px.y + (v.y / hh * 0.5f + 0.5f) * p.px.height, v.z};
}

// The inverse of WorldToScreenPoint, with screen.z as the distance along the camera's forward
// axis. In perspective, a z of 0 gives the camera's own position for every pixel.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Projection p = ProjectionOf(*this);
    float nx = p.px.width > 0 ? (screen.x - p.px.x) / p.px.width * 2.0f - 1.0f : 0.0f;
    float ny = p.px.height > 0 ? (screen.y - p.px.y) / p.px.height * 2.0f - 1.0f : 0.0f;
    float hh = p.ortho ? p.hh : p.hh * screen.z;
    Vector3 local{nx * hh * p.aspect, ny * hh, screen.z};
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).MultiplyPoint(local);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0 ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    Rect r = pixelRect();
    // Goes by way of pixels, so that the projection is worked out in one place.
    return ScreenToWorldPoint({r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z});
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Transform* t = transform();
    // Orthographic rays are parallel: each starts at its own point on the near plane and runs
    // along the camera's forward.
    if (orthographic) return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}), t->forward()};
    // Perspective rays share the camera's position as origin. Any positive depth would give the
    // same direction, and 1 is enough.
    Vector3 far = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    return {t->position(), (far - t->position()).normalized()};
}

void RegisterCamera() {
    RegisterComponent<Camera>("Camera", [](auto& t) {
        t.Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("fieldOfView", &Camera::fieldOfView)
            .Field("depth", &Camera::depth)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("cullingMask", &Camera::cullingMask)
            .Field("rect", &Camera::rect)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("targetTexture", &Camera::targetTexture)
            .Field("overUi", &Camera::overUi);
    });
}

}  // namespace engine
