#pragma once
// Counts the times a scene becomes active, for runs that end at a given visit of a scene.
#include <string>

namespace engine {

class SceneWatch {
public:
    // `name` as the build list spells it (ResolveScene).
    SceneWatch(std::string name, int count) : name_(std::move(name)), count_(count) {}
    // Call after every frame: true from the frame in which the scene became active for the
    // count-th time.
    bool Reached();
    int seen() const { return seen_; }
    // The build list's spelling of a scene name (which may differ in case); empty when the
    // build list has no such scene.
    static std::string ResolveScene(const std::string& name);

private:
    std::string name_;
    int count_ = 1;
    int seen_ = 0;
    int lastHandle_ = 0;
};

}  // namespace engine
