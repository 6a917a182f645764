#pragma once
// 2D colliders and the queries the game asks of them: what lies under a world point
// (topmost first) and what a ray meets. There is no simulation; colliders are shapes placed
// by their object's world matrix, projected onto the x/y plane.
//
// Topmost first: the higher sorting layer of the renderer on the collider's object (or its
// nearest parent with one), then the higher sorting order, then the nearer z (smaller z is
// nearer a camera at z -10), then the later created collider. Disabled colliders and
// colliders of inactive objects never hit.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Render.h"

namespace engine {

class Collider2D : public Component {
public:
    Vector2 offset;
    bool isTrigger = false;
    // Whether the world point lies inside the shape.
    virtual bool OverlapPoint(Vector2 worldPoint) const = 0;
    // The first crossing of the shape's outline by the ray (`dir` normalized) within
    // maxDistance; a ray starting inside hits at distance 0.
    virtual bool IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                              Vector2& normal) const = 0;
    // World-space bounds of the shape.
    virtual Bounds bounds() const = 0;
    // The collider's sorting for topmost-first answers (higher is nearer the viewer).
    struct SortKey {
        int layer = 0, order = 0;
        float z = 0;
        uint64_t serial = 0;
    };
    SortKey sortKey() const;

    void OnEnable() override;
    void OnDisable() override;
    int activeSlot = -1;

protected:
    // The world matrix reduced to the x/y plane: p' = A p + t.
    struct Affine2D {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a b; c d]
        Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
        bool Invert(Affine2D& out) const;
    };
    Affine2D WorldAffine() const;
    // Polygon helpers in world space (points in order, either winding).
    static bool PolygonContains(const std::vector<Vector2>& poly, Vector2 p);
    static bool PolygonRay(const std::vector<Vector2>& poly, Vector2 o, Vector2 dir, float maxDistance,
                           float& t, Vector2& normal);
    static Bounds PolygonBounds(const std::vector<Vector2>& poly, float z);
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    bool OverlapPoint(Vector2 worldPoint) const override;
    bool IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                      Vector2& normal) const override;
    Bounds bounds() const override;
    std::vector<Vector2> WorldCorners() const;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 worldPoint) const override;
    bool IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                      Vector2& normal) const override;
    Bounds bounds() const override;
    // Centre and radius in the world (the radius grows with the larger axis scale).
    Vector2 WorldCenter() const;
    float WorldRadius() const;
};

class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vector2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    bool OverlapPoint(Vector2 worldPoint) const override;
    bool IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                      Vector2& normal) const override;
    Bounds bounds() const override;
    std::vector<Vector2> WorldPoints() const;
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Ref<Transform> transform;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    float fraction = 0;  // distance / the query's distance (0 for point queries)
    explicit operator bool() const { return static_cast<bool>(collider); }
};

class Physics2D {
public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    // Whether queries see trigger colliders (per world; true unless set).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers);
    // A zero direction makes a point query at `origin`. Hits of a moving ray come nearest
    // first (equal distances topmost first); point queries topmost first.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = Mathf::Infinity,
                                                int layerMask = DefaultRaycastLayers);
    // A 3D ray against the 2D shapes, each at the z of its object; a camera's orthographic ray
    // is a point query. Topmost first.
    static RaycastHit2D GetRayIntersection(Ray ray, float distance = Mathf::Infinity,
                                           int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> GetRayIntersectionAll(Ray ray, float distance = Mathf::Infinity,
                                                           int layerMask = DefaultRaycastLayers);
    // Every enabled collider of an active object.
    static const std::vector<Collider2D*>& ActiveColliders();
};

// 3D physics has no colliders in this engine; the queries exist with their usual shape and
// find nothing, so code written for them runs and takes its "no hit" path.
class Collider : public Component {};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Transform> transform;
    Vector3 point, normal;
    float distance = 0;
};

class Physics {
public:
    static constexpr int DefaultRaycastLayers = Physics2D::DefaultRaycastLayers;
    static bool Raycast(Ray ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(Ray ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit> RaycastAll(Ray ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers);
};

}  // namespace engine
