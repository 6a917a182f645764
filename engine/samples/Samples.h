#pragma once
// Small components that show the engine's pieces at work in the sample scenes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {
class Text;
}

namespace engine {

// Runs a looping tween sequence on its object: along a curved path, a little hop, and a
// colour pulse.
class TweenShowcase : public Component {
public:
    std::vector<Vector3> points;
    float duration = 4.0f;
    void Start() override;
};

// Counts taps on a button and shows them.
class ClickCounter : public Component {
public:
    Ref<ui::Text> label;
    std::string format = "Taps: ";
    int count = 0;
    void Increment();
};

// Plays a skeleton's animations one after another, each for `period` seconds.
class SkeletonCycler : public Component {
public:
    std::vector<std::string> animations;
    float period = 3.0f;
    void Start() override;
    void Update() override;

private:
    size_t next_ = 0;
    float until_ = 0;
};

// Turns its object about z by a fixed angle every frame (not every second), so a scene turns
// alike in every engine at any frame rate.
class Spinner : public Component {
public:
    float radiansPerFrame = 0.01f;
    void Update() override;

private:
    double angle_ = 0;  // summed in double: thousands of small steps stay exact
};

}  // namespace engine
