/*
 * Measures the path once, in the constructor, into a table of distances, then answers each query
 * by turning p into a distance and searching that table. PointAt interpolates between the two
 * samples around the distance, so equal steps of p cover nearly equal lengths even where a curve's
 * u does not. The way point queries search a second table with one distance per way point, plus
 * one for the return to the start on a closed path.
 */
#include "engine/tween/Path.h"

#include <algorithm>

namespace engine::tween {

// closed_ reads the member points_, which is declared and so filled before it. A single point
// cannot be closed.
PathCurve::PathCurve(std::vector<Vector3> points, PathType type, bool closed, int resolution)
    : points_(std::move(points)),
      type_(type),
      closed_(closed && points_.size() > 1),
      resolution_(std::max(1, resolution)) {
    int segments = SegmentCount();
    int steps = type_ == PathType::Linear ? 1 : resolution_;
    samples_.push_back({0, 0, 0});
    waypointDistance_.push_back(0);
    float d = 0;
    for (int s = 0; s < segments; ++s) {
        Vector3 prev = SegmentPoint(s, 0);
        // Starts at 1 because the previous segment's last sample already covers u = 0. Three open
        // points at resolution 10 give 1 + 2 * 10 samples.
        for (int i = 1; i <= steps; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(steps);
            Vector3 p = SegmentPoint(s, u);
            d += Vector3::Distance(prev, p);
            samples_.push_back({d, s, u});
            prev = p;
        }
        waypointDistance_.push_back(d);
    }
    length_ = d;
}

int PathCurve::SegmentCount() const {
    int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

Vector3 PathCurve::SegmentPoint(int segment, float u) const {
    int n = static_cast<int>(points_.size());
    auto at = [&](int i) {
        // Adding n keeps a negative index in range: with 4 points, -1 wraps to 3. An open path
        // repeats its end points instead.
        if (closed_) return points_[static_cast<size_t>(((i % n) + n) % n)];
        return points_[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    Vector3 p1 = at(segment), p2 = at(segment + 1);
    if (type_ == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, u);
    Vector3 p0 = at(segment - 1), p3 = at(segment + 2);
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

Vector3 PathCurve::PointAt(float p) const {
    if (points_.empty()) return {};
    if (samples_.size() < 2 || length_ <= 0) return points_.front();
    if (p <= 0) return SegmentPoint(0, 0);
    if (p >= 1) return closed_ ? points_.front() : points_.back();
    float d = p * length_;
    // d is at most length_, the last sample's distance, so the search finds a sample.
    auto it = std::lower_bound(samples_.begin(), samples_.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    if (it == samples_.begin()) return SegmentPoint(0, 0);
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    float span = b.distance - a.distance;
    float f = span > 0 ? (d - a.distance) / span : 0;
    // Samples across a way point belong to the next segment (their u starts again at 0).
    float ua = a.segment == b.segment ? a.u : 0;
    return SegmentPoint(b.segment, ua + (b.u - ua) * f);
}

int PathCurve::WaypointAt(float p) const {
    if (waypointDistance_.size() < 2) return 0;
    if (p >= 1) return static_cast<int>(waypointDistance_.size()) - 1;
    float d = std::max(0.0f, p) * length_;
    // With way points at 0, 2 and 5, d = 3 gives 1 here and 2 in WaypointAtOrAfter; d = 2 gives 1
    // in both.
    auto it = std::upper_bound(waypointDistance_.begin(), waypointDistance_.end(), d);
    return static_cast<int>(it - waypointDistance_.begin()) - 1;
}

int PathCurve::WaypointAtOrAfter(float p) const {
    if (waypointDistance_.size() < 2) return 0;
    if (p <= 0) return 0;
    if (p >= 1) return static_cast<int>(waypointDistance_.size()) - 1;
    float d = p * length_;
    auto it = std::lower_bound(waypointDistance_.begin(), waypointDistance_.end(), d);
    return static_cast<int>(it - waypointDistance_.begin());
}

}  // namespace engine::tween
