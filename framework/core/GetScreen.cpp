/*
 * Works out the world-space rectangle an orthographic camera shows, and applies window
 * resolutions. The edge and size getters look the camera up again on each call and cache nothing,
 * so their results follow a camera that moves, zooms or is replaced. The corner getters measure
 * the camera they are given instead. The resolution record swaps its two sides for portrait before
 * it prints or applies them.
 */
#include "framework/core/GetScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"

namespace framework {

using engine::Camera;
using engine::Vector3;

Camera* GetScreen::FindCamera() {
    if (Camera* c = Camera::main()) return c;
    auto all = Camera::allCameras();
    for (Camera* c : all)
        if (c->name() == "Main Camera") return c;
    return all.empty() ? nullptr : all.front();
}

namespace {
// orthographicSize is half the view's height, so this is the distance from the centre to the top
// or bottom edge.
float HalfHeight(const Camera* c) {
    return c->orthographicSize;
}
// The aspect is width over height: size 5 at aspect 1.6 gives 8, so a camera at x = 3 has left() =
// -5, right() = 11 and width() = 16.
float HalfWidth(const Camera* c) {
    return c->orthographicSize * c->aspect();
}
}  // namespace

float GetScreen::left() {
    Camera* c = FindCamera();
    return c ? c->transform()->position().x - HalfWidth(c) : 0.0f;
}
float GetScreen::right() {
    Camera* c = FindCamera();
    return c ? c->transform()->position().x + HalfWidth(c) : 0.0f;
}
float GetScreen::bottom() {
    Camera* c = FindCamera();
    return c ? c->transform()->position().y - HalfHeight(c) : 0.0f;
}
float GetScreen::top() {
    Camera* c = FindCamera();
    return c ? c->transform()->position().y + HalfHeight(c) : 0.0f;
}
float GetScreen::width() {
    Camera* c = FindCamera();
    return c ? HalfWidth(c) * 2.0f : 0.0f;
}
float GetScreen::height() {
    Camera* c = FindCamera();
    return c ? HalfHeight(c) * 2.0f : 0.0f;
}

Vector3 GetScreen::MinWorld(const Camera* cam) {
    if (!cam) return {};
    return cam->transform()->position() - Vector3(HalfWidth(cam), HalfHeight(cam), 0);
}
Vector3 GetScreen::MaxWorld(const Camera* cam) {
    if (!cam) return {};
    return cam->transform()->position() + Vector3(HalfWidth(cam), HalfHeight(cam), 0);
}

Vector3 GetScreen::ScreenToWorldPoint(Vector3 point) {
    Camera* c = FindCamera();
    return c ? c->ScreenToWorldPoint(point) : point;
}
Vector3 GetScreen::WorldToScreenPoint(Vector3 point) {
    Camera* c = FindCamera();
    return c ? c->WorldToScreenPoint(point) : point;
}

std::string ScreenResolution::ToString(bool isHorizontal) const {
    int a = isHorizontal ? width : height, b = isHorizontal ? height : width;
    char text[32];
    // Two ints of up to 11 characters, three signs and the terminator need 26 bytes, so the buffer
    // holds any pair.
    std::snprintf(text, sizeof text, "(%dx%d)", a, b);
    return text;
}

bool ScreenResolution::SetScreen(float screenAspect, bool isHorizontal, bool lock_aspects) const {
    int a = isHorizontal ? width : height, b = isHorizontal ? height : width;
    if (lock_aspects) {
        // A pair with a zero side has no ratio: it is never close enough.
        float ratio = b != 0 ? static_cast<float>(a) / static_cast<float>(b) : INFINITY;
        // The negated <= also refuses a NaN difference, which a plain > would let through.
        // 1920x1080 gives about 1.78: a screenAspect of 1.7 passes, 1.6 is refused.
        if (!(std::fabs(ratio - screenAspect) <= 0.1f)) {
            char msg[160];
            std::snprintf(msg, sizeof msg,
                          "The current aspect ratio[%g] is too different from the required (%dx%d)[%g]",
                          static_cast<double>(screenAspect), a, b, static_cast<double>(ratio));
            engine::Debug::LogWarning(msg);
            return false;
        }
    }
    engine::Platform::SetResolution(a, b);
    return true;
}

}  // namespace framework
