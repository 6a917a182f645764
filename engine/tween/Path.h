#pragma once
// A path through way points, travelled at constant speed: straight segments or a
// Catmull-Rom curve through every point, open or closed (back to the first point).
#include <vector>

#include "engine/core/Math.h"

namespace engine::tween {

enum class PathType { Linear, CatmullRom };

class PathCurve {
public:
    PathCurve() = default;
    // `resolution`: samples per curved segment for the length table (ignored when linear).
    PathCurve(std::vector<Vector3> points, PathType type, bool closed, int resolution);

    float Length() const { return length_; }
    // The point at `p` in [0, 1] of the path's length.
    Vector3 PointAt(float p) const;
    // The last way point reached at `p` (0 … count-1; a closed path that is back at its
    // start gives count).
    int WaypointAt(float p) const;
    // The first way point at or beyond `p` (what a target moving back reaches next).
    int WaypointAtOrAfter(float p) const;
    int WaypointCount() const { return static_cast<int>(points_.size()); }
    const std::vector<Vector3>& Points() const { return points_; }

private:
    Vector3 SegmentPoint(int segment, float u) const;
    int SegmentCount() const;

    std::vector<Vector3> points_;
    PathType type_ = PathType::Linear;
    bool closed_ = false;
    int resolution_ = 10;
    // Length table: per sample, the distance from the start and its (segment, u).
    struct Sample {
        float distance;
        int segment;
        float u;
    };
    std::vector<Sample> samples_;
    std::vector<float> waypointDistance_;  // distance at which each way point is reached
    float length_ = 0;
};

}  // namespace engine::tween
