#pragma once
// Particle systems: small sprites emitted from a shape, moving, fading and dying, drawn in
// the same sorting as every other renderer. Each system has its own random sequence, seeded
// from the world's Random when it starts playing, so runs with one seed look the same.
#include <memory>
#include <random>
#include <vector>

#include "engine/render/Render.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Circle, Cone };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// A value picked at random between min and max for each particle (a number in a scene file
// gives both, [a, b] a range).
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
    constexpr MinMax(float a, float b) : min(a), max(b) {}
    float Lerp(float t) const { return min + (max - min) * t; }
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
};

struct Particle {
    Vector3 position, velocity;  // in the system's space (local or world)
    float age = 0, lifetime = 1, size = 1;
    Color color = Color::white();
};

class ParticleSystem : public Renderer {
public:
    // Main module.
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;  // plays whenever the system becomes active
    MinMax startLifetime{5.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{1.0f};
    Color startColor = Color::white();
    bool fadeOut = true;  // colour over life: fades to transparent
    float gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    bool useUnscaledTime = false;
    // Emission.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    // Shape: a disc of `radius` emitting outwards, or a cone along the local up axis whose
    // base has `radius` and whose sides open by `angle` degrees.
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    // Look: a sprite, or a texture, or a soft round dot.
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Sprite> sprite;
    bool additive = false;

    void Play(bool withChildren = true);
    // Stops emitting; with StopEmitting the live particles finish their lives.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);

    // Playing: simulating (also while the last particles of a stopped system live on).
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return emitting_; }
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    Bounds bounds() const override;
    void Render(RenderContext& ctx) override;

    // The soft dot particles use when they have no sprite or texture.
    static std::shared_ptr<Texture2D> DefaultTexture();

private:
    enum class State { Stopped, Playing, Paused };
    void PlayOne();
    void Simulate(float dt);
    void Spawn(int count);
    float Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

    State state_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0;       // seconds since Play
    float cycleTime_ = 0;  // seconds into the current cycle
    float emitCarry_ = 0;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
