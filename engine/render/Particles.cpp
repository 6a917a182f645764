/*
 * Runs particle systems, each a small state machine over a list of live particles. Update calls
 * Simulate while the state is Playing; Simulate ages and moves the particles, then passes new
 * counts to Spawn, which enforces the cap and places them. Render turns the visible ones into one
 * batch of screen quads. Whether new particles come by themselves is kept apart from the state, in
 * emitting_, so a system can stay Playing after emission ends until its last particle dies. The
 * quality level's particle share scales the rate, the bursts, Emit and the cap.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/render/Quality.h"

namespace engine {

// A number, or [min, max].
template <>
struct FieldCodec<MinMax> {
    static void Read(const Json& j, MinMax& v, LoadContext& ctx) {
        if (j.is_number()) {
            v = MinMax(detail::ReadFloat(j, ctx));
        } else if (j.is_array() && j.size() == 2) {
            v = MinMax(detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx));
        } else {
            ctx.Fail("expected a number or [min, max]");
        }
    }
    static void Fixup(MinMax&, CopyContext&) {}
};

template <>
struct Record<ParticleBurst> {
    static void Fields(FieldTable<ParticleBurst>& t) {
        t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
    }
};

// The array length is written out, so a new enumerator needs its own entry here and a larger
// count.
template <>
struct EnumNames<ParticleSystemSimulationSpace> {
    static constexpr std::array<std::pair<ParticleSystemSimulationSpace, std::string_view>, 2> values{
        {{ParticleSystemSimulationSpace::Local, "Local"}, {ParticleSystemSimulationSpace::World, "World"}}};
};

template <>
struct EnumNames<ParticleSystemShapeType> {
    static constexpr std::array<std::pair<ParticleSystemShapeType, std::string_view>, 2> values{
        {{ParticleSystemShapeType::Circle, "Circle"}, {ParticleSystemShapeType::Cone, "Cone"}}};
};

namespace {
// The quality level's share of a count of particles; a share above 0 keeps at least one of a
// count above 0, so a lone spark still shows.
int Shared(int count) {
    const float share = QualitySettings::current().particleShare;
    if (count <= 0 || share >= 1.0f) return count;
    // A share of 0 must leave before the max below, which would otherwise return 1.
    if (share <= 0.0f) return 0;
    // Rounds up: 10 at a share of 0.25 is 2.5 and gives 3. The small subtraction stops a product
    // that rounding left just above a whole number from gaining an extra particle.
    return std::max(1, static_cast<int>(std::ceil(static_cast<float>(count) * share - 1e-4f)));
}
Static<std::shared_ptr<Texture2D>> g_dot;
constexpr float kGravity = 9.81f;

// The first two columns are the local x and y axes in world space, so their lengths are the
// scales. A particle has a single size, so the larger one is used: a scale of (2, 3) gives 3.
float MaxScale(const Matrix4x4& m) {
    float sx = Vector3(m.at(0, 0), m.at(1, 0), m.at(2, 0)).magnitude();
    float sy = Vector3(m.at(0, 1), m.at(1, 1), m.at(2, 1)).magnitude();
    return std::max(sx, sy);
}

template <class F>
void ForSystems(ParticleSystem* self, bool withChildren, F&& f) {
    if (!withChildren) {
        f(self);
        return;
    }
    for (ParticleSystem* p : self->GetComponentsInChildren<ParticleSystem>(true))
        f(p);
}
}  // namespace

// Built on the first call and kept in g_dot; later calls return the same texture, so changing its
// pixels changes it for every system that uses it.
std::shared_ptr<Texture2D> ParticleSystem::DefaultTexture() {
    auto& dot = *g_dot;
    if (dot) return dot;
    // A white dot with a bright core and a long soft edge: reads as a glow on any colour.
    constexpr int n = 32;
    dot = std::make_shared<Texture2D>(n, n);
    dot->name = "ParticleDot";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1 … 1: of 32 columns, column 0 lands at -0.96875 and column
            // 16 at 0.03125.
            float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float edge = Mathf::Clamp01(1.0f - d);
            // A smoothstep from the rim inwards, at most 0.8 after the next line; the core inside
            // 0.35 adds up to 0.2 more, reaching 1 at the centre. At d = 0.5 the result is 0.4.
            float a = edge * edge * (3.0f - 2.0f * edge);
            a = Mathf::Clamp01(a * 0.8f + (d < 0.35f ? 0.2f * (1.0f - d / 0.35f) : 0.0f));
            dot->SetPixel32(x, y, Color32(255, 255, 255, Color::ToByte(a)));
        }
    dot->Apply();
    return dot;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) {
        // PlayOne would only resume a Paused system and ignores one already emitting, so the state
        // is reset first to get a full restart.
        particles_.clear();
        state_ = State::Stopped;
        emitting_ = false;
        PlayOne();
    }
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    particles_.clear();
    state_ = State::Stopped;
    emitting_ = false;
}

// Resuming from Paused leaves the clocks and the random sequence alone. A system that is Playing
// but no longer emitting starts a new cycle here and keeps its live particles.
void ParticleSystem::PlayOne() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ == State::Playing && emitting_) return;
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0;
    cycleTime_ = -1e-6f;  // a burst at 0 fires in the first step
    emitCarry_ = 0;
    // Takes one number from the world's Random, so the order in which systems start affects their
    // seeds. Without a current engine the generator carries on from where it was.
    if (Engine::Current()) rng_.seed(static_cast<unsigned>(Random::Range(0, INT_MAX)));
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) { p->PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSystems(this, withChildren, [behavior](ParticleSystem* p) {
        p->emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p->particles_.clear();
        // With particles left, a paused system goes back to Playing; otherwise they would hang
        // frozen, since Update skips the Paused state.
        if (p->particles_.empty())
            p->state_ = State::Stopped;
        else if (p->state_ == State::Paused)
            p->state_ = State::Playing;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) {
        if (p->state_ == State::Playing) p->state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) {
        p->particles_.clear();
        // An emitting system goes on and refills. One that has finished emitting has nothing left
        // to simulate, so it stops at once instead of at its next step.
        if (!p->emitting_ && p->state_ == State::Playing) p->state_ = State::Stopped;
    });
}

void ParticleSystem::Emit(int count) {
    count = Shared(count);
    if (count <= 0) return;
    // Playing is needed for Update to move the new particles. emitting_ stays false, so no cycle
    // runs and Simulate returns the system to Stopped when they have died. In a paused system they
    // appear but wait.
    if (state_ == State::Stopped) {
        state_ = State::Playing;
        if (Engine::Current()) rng_.seed(static_cast<unsigned>(Random::Range(0, INT_MAX)));
    }
    Spawn(count);
}

void ParticleSystem::Spawn(int count) {
    // Limits the request to the room left: a cap of 1000 at a share of 0.5 is 500, so with 480
    // alive at most 20 are added. The room is negative when the cap has dropped below the live
    // count, and then nothing is spawned.
    count = std::min(count, Shared(std::max(0, maxParticles)) - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    // World particles take the system's scale once, at birth; local ones stay unscaled here and
    // are scaled in bounds and Render. Doing both would scale them twice.
    const float scale = world ? MaxScale(m) : 1.0f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        // The lower bound keeps the lifetime above 0, because Render divides by it. The order of
        // the random draws matters too: changing it changes what a given seed produces.
        p.lifetime = std::max(1e-3f, startLifetime.Lerp(Random01()));
        float speed = startSpeed.Lerp(Random01());
        p.size = std::max(0.0f, startSize.Lerp(Random01())) * scale;
        p.color = startColor;
        Vector3 pos, dir;
        if (shapeType == ParticleSystemShapeType::Circle) {
            float a = Random01() * 2.0f * Mathf::PI;
            // The square root spreads particles evenly over the disc's area; without it they would
            // crowd the centre. A draw of 0.25 gives half the radius, within which a quarter of
            // the area lies.
            float d = radius * std::sqrt(Random01());
            dir = {std::cos(a), std::sin(a), 0};
            pos = dir * d;
        } else {
            // Across the base, leaning outwards in proportion to the distance from the axis.
            float t = Random01() * 2.0f - 1.0f;
            // With an angle of 25 and t = 0.5 the particle starts half a radius to the right and
            // leans 12.5 degrees that way; t = 0 goes straight up.
            float tilt = t * angle * Mathf::Deg2Rad;
            pos = {t * radius, 0, 0};
            dir = {std::sin(tilt), std::cos(tilt), 0};
        }
        if (world) {
            p.position = m.MultiplyPoint(pos);
            // Normalised after the transform, so the system's scale does not change the speed.
            p.velocity = m.MultiplyVector(dir).normalized() * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    time_ += dt;
    // Age and move what lives.
    const Vector3 gravity = Vector3(0, -kGravity * gravityModifier, 0) * dt;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put so that the moved particle is aged in this step
            // too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emit for the part of the step that lies inside the emitting time, cycle by cycle.
    float left = dt;
    // A duration of 0 would never use up any of the step, so a cycle has a minimum length.
    const float cycle = std::max(1e-3f, duration);
    while (emitting_ && left > 0) {
        float from = cycleTime_;
        // The step is cut at the cycle's end. With a duration of 5, a position of 4.9 and a step
        // of 0.25, the first pass uses 0.1 and a looping system spends the other 0.15 in the next
        // cycle.
        float to = std::min(cycle, std::max(0.0f, from) + left);
        float used = to - std::max(0.0f, from);
        // The fraction is carried between steps, so slow rates still emit: 10 a second over 0.25 s
        // is 2.5, giving 2 now and 0.5 kept. The share is applied directly because Shared would
        // round each step up.
        emitCarry_ += std::max(0.0f, rateOverTime) * QualitySettings::current().particleShare * used;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        for (const ParticleBurst& b : bursts)
            if (b.time > from && b.time <= to) n += Shared(std::max(0, b.count));
        // Spawning comes after the ageing loop, so new particles are first moved in the next step.
        Spawn(n);
        cycleTime_ = to;
        left -= used;
        if (to >= cycle) {
            if (loop)
                cycleTime_ = -1e-6f;
            else
                emitting_ = false;
        }
        // A remainder too small to change the cycle time would loop forever.
        if (used <= 0 && !(to >= cycle)) break;
    }
    if (!emitting_ && particles_.empty()) state_ = State::Stopped;
}

void ParticleSystem::Update() {
    if (state_ != State::Playing) return;
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

Bounds ParticleSystem::bounds() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // With no particles the bounds shrink to the system's position, instead of the infinite limits
    // the loop starts from.
    if (particles_.empty()) return {m.GetPosition(), {}};
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    const float scale = world ? 1.0f : MaxScale(m);
    Vector3 mn{Mathf::Infinity, Mathf::Infinity, 0}, mx{-Mathf::Infinity, -Mathf::Infinity, 0};
    for (const Particle& p : particles_) {
        Vector3 c = world ? p.position : m.MultiplyPoint(p.position);
        float h = p.size * scale * 0.5f;
        mn = {std::min(mn.x, c.x - h), std::min(mn.y, c.y - h), 0};
        mx = {std::max(mx.x, c.x + h), std::max(mx.y, c.y + h), 0};
    }
    Vector3 c = (mn + mx) * 0.5f;
    c.z = m.GetPosition().z;
    return {c, (mx - mn) * 0.5f};
}

void ParticleSystem::Render(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Texture2D* tex = nullptr;
    Rect uv(0, 0, 1, 1);
    if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
        tex = sprite->texture.get();
        float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        // The sprite's rectangle is in pixels; dividing by the texture size gives 0 … 1. A 16
        // pixel wide sprite at x = 16 of a 64 pixel texture spans 0.25 to 0.5.
        uv =
            Rect(sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th);
    } else if (texture) {
        tex = texture.get();
    } else {
        tex = DefaultTexture().get();
    }
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    const float scale = world ? 1.0f : MaxScale(m);
    // The buffers are members and keep their capacity, which saves allocating them every frame.
    vertices_.clear();
    indices_.clear();
    for (const Particle& p : particles_) {
        Color c = p.color;
        if (fadeOut) c.a *= 1.0f - p.age / p.lifetime;
        if (c.a <= 0.002f) continue;
        Vector3 wc = world ? p.position : m.MultiplyPoint(p.position);
        Vector2 sc = ctx.WorldToScreen(wc);
        float h = p.size * scale * 0.5f * ctx.pixelsPerUnit;
        // Quads under half a pixel wide are dropped, like the nearly transparent ones above.
        if (h < 0.25f) continue;
        int base = static_cast<int>(vertices_.size());
        vertices_.push_back({{sc.x - h, sc.y - h}, c, {uv.x, uv.y}});
        vertices_.push_back({{sc.x + h, sc.y - h}, c, {uv.xMax(), uv.y}});
        vertices_.push_back({{sc.x + h, sc.y + h}, c, {uv.xMax(), uv.yMax()}});
        vertices_.push_back({{sc.x - h, sc.y + h}, c, {uv.x, uv.yMax()}});
        // Two triangles sharing the diagonal from corner 0 to corner 2; base shifts them to this
        // particle's four vertices.
        for (int k : {0, 1, 2, 0, 2, 3})
            indices_.push_back(base + k);
    }
    if (indices_.empty()) return;
    ctx.backend->SetBlendMode(additive ? BlendMode::Additive : BlendMode::Alpha);
    ctx.backend->DrawGeometry(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                              static_cast<int>(indices_.size()));
    // Puts alpha blending back, so additive drawing does not carry over to whatever is drawn next.
    ctx.backend->SetBlendMode(BlendMode::Alpha);
}

void RegisterParticles() {
    // The keys are strings of their own, so a member can be renamed while its key stays the same.
    RegisterComponent<ParticleSystem, Renderer>("ParticleSystem", [](auto& t) {
        t.Field("duration", &ParticleSystem::duration)
            .Field("loop", &ParticleSystem::loop)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("fadeOut", &ParticleSystem::fadeOut)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("simulationSpace", &ParticleSystem::simulationSpace)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("bursts", &ParticleSystem::bursts)
            .Field("shapeType", &ParticleSystem::shapeType)
            .Field("radius", &ParticleSystem::radius)
            .Field("angle", &ParticleSystem::angle)
            .Field("texture", &ParticleSystem::texture)
            .Field("sprite", &ParticleSystem::sprite)
            .Field("additive", &ParticleSystem::additive);
    });
}

}  // namespace engine
