/*
 * Answers point and ray queries by testing the enabled 2D colliders one after another, with no
 * spatial index. Enabling a collider puts it in one shared list and disabling takes it out. A 2D
 * query walks that list, drops what the layer mask or trigger setting excludes, and asks the shape
 * itself for containment or a ray crossing. Shapes compute their world placement again at each
 * call. Hits gather as candidates with a sort key, one shared sort orders them, and single-hit
 * queries take the front.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/SlotList.h"
#include "engine/core/Statics.h"

namespace engine {

namespace {
// Raw pointers without ownership: a collider must leave through OnDisable before it is destroyed,
// or the next query would call into a dead object.
Static<std::vector<Collider2D*>> g_colliders;
Static<bool> g_hitTriggers{true};

constexpr float kEps = 1e-6f;

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Strict ordering for the sort: each key decides only when all earlier ones are equal. With equal
// layers, order 5 at z 3 beats order 4 at z 0.
bool TopmostFirst(const Collider2D::SortKey& a, const Collider2D::SortKey& b) {
    if (a.layer != b.layer) return a.layer > b.layer;
    if (a.order != b.order) return a.order > b.order;
    if (a.z != b.z) return a.z < b.z;
    return a.serial > b.serial;
}

bool Eligible(const Collider2D* c, int layerMask) {
    if (c->isTrigger && !*g_hitTriggers) return false;
    // The clamp keeps the shift within the 32 bits of the mask; a layer of 40 is tested as 31.
    int layer = std::clamp(c->gameObject()->layer, 0, 31);
    return (static_cast<unsigned>(layerMask) & (1u << layer)) != 0;
}

struct Candidate {
    RaycastHit2D hit;
    Collider2D::SortKey key;
};

std::vector<RaycastHit2D> Finish(std::vector<Candidate>& c, bool byDistance) {
    // Distances are compared exactly because a tolerance would not be transitive, which the sort
    // requires. Without byDistance the distance has no say, so a topmost shape at 9 precedes a
    // lower one at 2.
    std::stable_sort(c.begin(), c.end(), [byDistance](const Candidate& a, const Candidate& b) {
        if (byDistance && a.hit.distance != b.hit.distance) return a.hit.distance < b.hit.distance;
        return TopmostFirst(a.key, b.key);
    });
    std::vector<RaycastHit2D> out;
    out.reserve(c.size());
    for (auto& x : c)
        out.push_back(x.hit);
    return out;
}

Candidate MakeHit(Collider2D* c, Vector2 point, Vector2 normal, float distance, float maxDistance) {
    Candidate h;
    h.hit.collider = c;
    h.hit.transform = c->transform();
    h.hit.point = point;
    h.hit.normal = normal;
    h.hit.distance = distance;
    // An infinite or zero query distance has no meaningful fraction, so it stays 0 rather than
    // dividing by zero. A hit at 2.5 within 10 gives 0.25.
    h.hit.fraction = std::isfinite(maxDistance) && maxDistance > 0 ? distance / maxDistance : 0.0f;
    h.key = c->sortKey();
    return h;
}
}  // namespace

// ---- shared shape helpers -------------------------------------------------------------

bool Collider2D::Affine2D::Invert(Affine2D& out) const {
    float det = a * d - b * c;
    // A near-zero determinant means the object is squashed to a line or a point, as with an x
    // scale of 0. There is no inverse then, and `out` is left as it was.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    // The inverse translation is the old one sent through the inverted matrix and negated, so the
    // four terms above must be set first.
    out.tx = -(out.a * tx + out.b * ty);
    out.ty = -(out.c * tx + out.d * ty);
    return true;
}

// Drops the matrix's z row and column, so a tilted object is foreshortened: a turn of 60 degrees
// about y gives a = 0.5 and halves the width.
Collider2D::Affine2D Collider2D::WorldAffine() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Affine2D f;
    f.a = m.at(0, 0);
    f.b = m.at(0, 1);
    f.c = m.at(1, 0);
    f.d = m.at(1, 1);
    f.tx = m.at(0, 3);
    f.ty = m.at(1, 3);
    return f;
}

// Even-odd test: the point is inside when a ray towards +x crosses an odd number of edges. Edge
// contact is checked first, since the crossing count alone could go either way there.
bool Collider2D::PolygonContains(const std::vector<Vector2>& poly, Vector2 p) {
    const size_t n = poly.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vector2 a = poly[i], b = poly[j];
        // On an edge counts as inside.
        Vector2 ab = b - a, ap = p - a;
        // The cross product is the distance from the edge's line times the edge length, hence the
        // tolerance scaled by length. The two dot products keep the point between the edge's ends.
        if (std::fabs(Cross(ab, ap)) <= kEps * std::max(1.0f, ab.magnitude()) &&
            Vector2::Dot(ap, ab) >= -kEps && Vector2::Dot(p - b, a - b) >= -kEps)
            return true;
        // The half-open y comparison counts a vertex shared by two edges once, and it skips
        // horizontal edges, so the division never meets b.y == a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Solves o + dir * t = a + e * s for each edge and keeps the smallest t; `t` and `normal` mean
// something only when the result is true. From (-2, 0) along +x, the edge from (-0.5, 0.5) to
// (-0.5, -0.5) gives denom -1, tt 1.5 and s 0.5: a hit at 1.5.
bool Collider2D::PolygonRay(const std::vector<Vector2>& poly, Vector2 o, Vector2 dir, float maxDistance,
                            float& t, Vector2& normal) {
    if (poly.size() < 3) return false;
    if (PolygonContains(poly, o)) {
        t = 0;
        normal = -dir;
        return true;
    }
    bool found = false;
    float best = maxDistance;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vector2 a = poly[j], e = poly[i] - poly[j];
        float denom = Cross(dir, e);
        // A ray parallel to the edge has no single crossing; the edges meeting this one at its
        // ends report the hit instead.
        if (std::fabs(denom) < 1e-12f) continue;
        Vector2 ao = a - o;
        float tt = Cross(ao, e) / denom;
        float s = Cross(ao, dir) / denom;
        // `best` starts at maxDistance, so this one test enforces both the range and the nearest
        // hit. The slack on s stops a ray from slipping through a corner between two edges.
        if (tt < 0 || s < -kEps || s > 1 + kEps || tt > best) continue;
        best = tt;
        found = true;
        Vector2 n = Vector2(e.y, -e.x).normalized();
        // Either winding is allowed, so the edge perpendicular may point inwards; it is flipped to
        // face against the ray.
        normal = Vector2::Dot(n, dir) > 0 ? -n : n;
    }
    if (found) t = best;
    return found;
}

Bounds Collider2D::PolygonBounds(const std::vector<Vector2>& poly, float z) {
    if (poly.empty()) return {{0, 0, z}, {}};
    Vector2 mn = poly[0], mx = poly[0];
    for (Vector2 p : poly) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    Vector2 c = (mn + mx) * 0.5f;
    // Bounds take a centre and half sizes: corners (0, 0) and (4, 2) give centre (2, 1) and
    // extents (2, 1).
    return {{c.x, c.y, z}, Vector3((mx - mn) * 0.5f)};
}

Collider2D::SortKey Collider2D::sortKey() const {
    SortKey k;
    if (const Renderer* r = gameObject()->GetComponentInParent<Renderer>()) {
        k.layer = r->sortingLayerIndex();
        k.order = r->sortingOrder;
    } else {
        // With no renderer up the hierarchy, the collider sorts as if drawn on the Default layer
        // with order 0.
        k.layer = SortingLayer::GetLayerValueFromName("Default");
    }
    k.z = transform()->position().z;
    k.serial = GetInstanceID();
    return k;
}

void Collider2D::OnEnable() {
    SlotListAdd(*g_colliders, this, &Collider2D::activeSlot);
}

void Collider2D::OnDisable() {
    SlotListRemove(*g_colliders, this, &Collider2D::activeSlot);
}

// ---- shapes ---------------------------------------------------------------------------

std::vector<Vector2> BoxCollider2D::WorldCorners() const {
    Affine2D f = WorldAffine();
    Vector2 h = size * 0.5f;
    return {f.Apply(offset + Vector2(-h.x, -h.y)), f.Apply(offset + Vector2(h.x, -h.y)),
            f.Apply(offset + Vector2(h.x, h.y)), f.Apply(offset + Vector2(-h.x, h.y))};
}

// Tests in local space, where the box is axis-aligned whatever the object's rotation or skew. A
// negative size counts by its magnitude, and an object scaled flat contains no point.
bool BoxCollider2D::OverlapPoint(Vector2 p) const {
    Affine2D inv;
    if (!WorldAffine().Invert(inv)) return false;
    Vector2 l = inv.Apply(p) - offset;
    Vector2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    return std::fabs(l.x) <= h.x + kEps && std::fabs(l.y) <= h.y + kEps;
}

bool BoxCollider2D::IntersectRay(Vector2 o, Vector2 dir, float maxDistance, float& distance,
                                 Vector2& normal) const {
    return PolygonRay(WorldCorners(), o, dir, maxDistance, distance, normal);
}

Bounds BoxCollider2D::bounds() const {
    return PolygonBounds(WorldCorners(), transform()->position().z);
}

Vector2 CircleCollider2D::WorldCenter() const {
    return WorldAffine().Apply(offset);
}

float CircleCollider2D::WorldRadius() const {
    Affine2D f = WorldAffine();
    // The matrix columns are the images of the local axes, so their lengths are the scales
    // whatever the rotation. Scales 2 and 3 turn a radius of 0.5 into 1.5, and the shape stays a
    // circle.
    float sx = Vector2(f.a, f.c).magnitude(), sy = Vector2(f.b, f.d).magnitude();
    return std::fabs(radius) * std::max(sx, sy);
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
    float r = WorldRadius();
    return (p - WorldCenter()).sqrMagnitude() <= r * r + kEps;
}

bool CircleCollider2D::IntersectRay(Vector2 o, Vector2 dir, float maxDistance, float& distance,
                                    Vector2& normal) const {
    Vector2 c = WorldCenter();
    float r = WorldRadius();
    Vector2 oc = o - c;
    if (oc.sqrMagnitude() <= r * r) {
        distance = 0;
        normal = -dir;
        return true;
    }
    // Quadratic for a unit `dir`, with the factors of 2 cancelled. From (-3, 0) along +x at a unit
    // circle around the origin: b = -3, disc = 9 - 8 = 1, t = 3 - 1 = 2. The smaller root is the
    // entry point; a negative one lies behind the origin.
    float b = Vector2::Dot(oc, dir);
    float disc = b * b - (oc.sqrMagnitude() - r * r);
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDistance) return false;
    distance = t;
    normal = (o + dir * t - c).normalized();
    return true;
}

Bounds CircleCollider2D::bounds() const {
    Vector2 c = WorldCenter();
    float r = WorldRadius();
    return {{c.x, c.y, transform()->position().z}, {r, r, 0}};
}

std::vector<Vector2> PolygonCollider2D::WorldPoints() const {
    Affine2D f = WorldAffine();
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (Vector2 p : points)
        out.push_back(f.Apply(p + offset));
    return out;
}

bool PolygonCollider2D::OverlapPoint(Vector2 p) const {
    return PolygonContains(WorldPoints(), p);
}

bool PolygonCollider2D::IntersectRay(Vector2 o, Vector2 dir, float maxDistance, float& distance,
                                     Vector2& normal) const {
    return PolygonRay(WorldPoints(), o, dir, maxDistance, distance, normal);
}

Bounds PolygonCollider2D::bounds() const {
    return PolygonBounds(WorldPoints(), transform()->position().z);
}

// ---- queries --------------------------------------------------------------------------

bool Physics2D::queriesHitTriggers() {
    return *g_hitTriggers;
}
void Physics2D::SetQueriesHitTriggers(bool hit) {
    *g_hitTriggers = hit;
}
// This is the live list, not a copy: enabling or disabling a collider while walking it changes it
// underfoot.
const std::vector<Collider2D*>& Physics2D::ActiveColliders() {
    return *g_colliders;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<Collider2D*> out;
    // The zero direction selects the point branch of RaycastAll, which ignores the distance and
    // sorts topmost first.
    for (auto& h : RaycastAll(point, Vector2::zero(), 0.0f, layerMask))
        out.push_back(h.collider.get());
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    std::vector<Candidate> found;
    // A NaN or negative distance becomes 0, which leaves a moving ray only the shapes its origin
    // already touches.
    distance = std::isnan(distance) ? 0.0f : std::max(0.0f, distance);
    const bool point = direction.sqrMagnitude() < 1e-12f;
    // With a unit direction, t is a world distance and can be compared with `distance` directly.
    Vector2 dir = direction.normalized();
    for (Collider2D* c : *g_colliders) {
        if (!Eligible(c, layerMask)) continue;
        if (point) {
            if (c->OverlapPoint(origin)) found.push_back(MakeHit(c, origin, {}, 0.0f, 0.0f));
            continue;
        }
        float t = 0;
        Vector2 n;
        if (c->IntersectRay(origin, dir, distance, t, n))
            found.push_back(MakeHit(c, origin + dir * t, n, t, distance));
    }
    return Finish(found, !point);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int layerMask) {
    std::vector<Candidate> found;
    distance = std::isnan(distance) ? 0.0f : std::max(0.0f, distance);
    Vector3 dir = ray.direction.normalized();
    Vector2 flat = Vector2(dir.x, dir.y).normalized();
    for (Collider2D* c : *g_colliders) {
        if (!Eligible(c, layerMask)) continue;
        if (std::fabs(dir.z) > 1e-6f) {
            // Where the ray crosses the plane of the collider's object.
            float t = (c->transform()->position().z - ray.origin.z) / dir.z;
            if (t < 0 || t > distance) continue;
            Vector3 p = ray.GetPoint(t);
            // The normal stays zero, since the ray pierces the shape's face rather than its
            // outline.
            if (c->OverlapPoint(p)) found.push_back(MakeHit(c, p, {}, t, distance));
        } else if (flat.sqrMagnitude() > 0) {
            float t = 0;
            Vector2 n;
            if (c->IntersectRay(ray.origin, flat, distance, t, n))
                found.push_back(MakeHit(c, Vector2(ray.origin) + flat * t, n, t, distance));
        }
    }
    return Finish(found, false);
}

RaycastHit2D Physics2D::GetRayIntersection(Ray ray, float distance, int layerMask) {
    auto all = GetRayIntersectionAll(ray, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

bool Physics::Raycast(Ray, RaycastHit& hit, float, int) {
    // Clears the caller's hit, so nothing from an earlier query is left in it.
    hit = RaycastHit{};
    return false;
}
bool Physics::Raycast(Ray, float, int) {
    return false;
}
bool Physics::Raycast(Vector3, Vector3, RaycastHit& hit, float, int) {
    hit = RaycastHit{};
    return false;
}
std::vector<RaycastHit> Physics::RaycastAll(Ray, float, int) {
    return {};
}

void RegisterPhysics2D() {
    // The shared fields are registered once on the base; each shape names that base and adds its
    // own field. activeSlot stays out because it is list bookkeeping, not a setting.
    RegisterComponent<Collider2D>("Collider2D", [](auto& t) {
        t.Field("offset", &Collider2D::offset).Field("isTrigger", &Collider2D::isTrigger);
    });
    RegisterComponent<BoxCollider2D, Collider2D>("BoxCollider2D",
                                                 [](auto& t) { t.Field("size", &BoxCollider2D::size); });
    RegisterComponent<CircleCollider2D, Collider2D>(
        "CircleCollider2D", [](auto& t) { t.Field("radius", &CircleCollider2D::radius); });
    RegisterComponent<PolygonCollider2D, Collider2D>(
        "PolygonCollider2D", [](auto& t) { t.Field("points", &PolygonCollider2D::points); });
}

}  // namespace engine
