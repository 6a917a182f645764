/*
 * Runs tweens over time: the manager steps its top-level tweens each frame, and Step passes the
 * time through PassTo, RenderPass and RenderLoop to a plugin that writes the value, or to the
 * children of a Sequence. PassTo splits the time into loops and fires the callbacks in order.
 * Callbacks may kill, restart or move the very tween that is running, so such changes raise
 * epoch_, and running code compares it with a saved copy and stops when they differ. A killed
 * tween is just marked; the manager drops it and releases its callbacks after the update.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"

namespace engine::tween {

namespace detail {

// Binding null leaves the object unbound, which counts as alive. For a component the game object
// is remembered too, since the death of either one ends the tween.
void Liveness::Bind(Object* o) {
    bound = o != nullptr;
    object = o;
    host = nullptr;
    if (auto* c = dynamic_cast<Component*>(o)) host = c->gameObject();
}

bool Liveness::Alive() const {
    if (!bound) return true;
    const Object* o = object.get();
    if (!o || o->IsDestroyPending()) return false;
    // Raw() tells that a host was recorded, even when get() no longer finds it.
    if (host.Raw()) {
        const GameObject* g = host.get();
        if (!g || g->IsDestroyPending()) return false;
    }
    return true;
}

// Compares addresses without using the objects. A tween on a component also matches its game
// object, so killing by game object finds it.
bool Liveness::Is(const Object* o) const {
    if (!bound || !o) return false;
    return object.Raw() == o || (host.Raw() && static_cast<const Object*>(host.Raw()) == o);
}

// What a value tween moves: start values, how to show an eased progress, its target.
class ValuePlugin {
public:
    virtual ~ValuePlugin() = default;
    virtual void Startup() {}
    // `e`: eased progress (plus whole loops for incremental tweens); `forward`: whether
    // time runs forward in this loop.
    virtual void Apply(float e, bool forward, bool callbacks, ValueTween& owner) = 0;
    // Length of the way from start to end, used to turn a speed into a duration. It is read after
    // Startup, when the start value is known.
    virtual float Distance() const { return 0; }
    // When false, RenderLoop adds no whole loops to e, so an incremental tween repeats the same
    // range.
    virtual bool Incremental() const { return true; }
    // Forgets what was reported while moving, for plugins that report progress, before the value
    // is played from its start again.
    virtual void ResetProgress() {}
    // Drops stored functions, so that a function holding a handle to its own tween does not keep
    // it alive.
    virtual void ReleaseCallbacks() {}
    Liveness target;
};

// Holds the top-level tweens and steps them. Tweens placed in a sequence have managed_ cleared and
// are skipped here until Compact removes them.
class TweenManager {
public:
    std::vector<TweenPtr> active;
    bool safeMode = true, verbose = false, recycle = false;
    size_t capacity = 0;
    bool warnedCapacity = false;
    int updating = 0;

    void Add(const TweenPtr& t) {
        t->managed_ = true;
        active.push_back(t);
        // The capacity is no limit: passing it logs one message, in verbose mode, and the list
        // grows.
        if (capacity && active.size() > capacity && !warnedCapacity && verbose) {
            warnedCapacity = true;
            Debug::Log("Tweens: more than " + std::to_string(capacity) +
                       " tweens alive, growing the capacity");
        }
    }

    void Update(float dt, float udt) {
        if (updating) return;  // a callback asked for a nested update
        ++updating;
        size_t n = active.size();  // tweens made by callbacks move from the next frame on
        // Goes by index because a callback that makes a tween may reallocate the list. Killed
        // tweens stay in place until Compact, so the indexes still fit.
        for (size_t i = 0; i < n; ++i) {
            if (!active[i]->managed_ || active[i]->killed_) continue;
            TweenPtr keep = active[i];  // a callback may drop every other handle
            keep->Step(dt, udt);
        }
        --updating;
        Compact();
    }

    // Killed tweens lose their callbacks on the way out. Tweens that moved into a sequence are
    // dropped too but keep theirs, as the sequence still plays them.
    void Compact() {
        std::erase_if(active, [](const TweenPtr& t) {
            if (t->killed_) {
                t->ReleaseCallbacks();
                return true;
            }
            return !t->managed_;
        });
    }

    // Acts on a snapshot of the top-level tweens that match: acting may run callbacks that
    // add or kill tweens.
    template <class Pred, class Act>
    int ForEachTop(Pred pred, Act act) {
        // The result counts the tweens that matched, even if acting on one of them killed a later
        // one.
        std::vector<TweenPtr> snapshot;
        for (auto& t : active)
            if (t->managed_ && !t->killed_ && pred(*t)) snapshot.push_back(t);
        for (auto& t : snapshot)
            act(*t);
        return static_cast<int>(snapshot.size());
    }

    // Kills everything without firing OnKill. Releasing the callbacks breaks cycles between a
    // tween and functions that hold its handle, which clearing the list alone would leave.
    void Shutdown() {
        for (auto& t : active) {
            t->MarkKilled();
            t->ReleaseCallbacks();
        }
        active.clear();
    }
};

}  // namespace detail

namespace {

engine::Static<std::shared_ptr<detail::TweenManager>> g_manager;

// Makes the manager on first use, so a tween can be created while none is set.
detail::TweenManager& Manager() {
    if (!*g_manager) g_manager = std::make_shared<detail::TweenManager>();
    return **g_manager;
}

// An empty function becomes a null pointer, so callers test just the pointer. Shared ownership
// lets a running callback outlive its own replacement.
template <class T>
std::shared_ptr<const T> Share(T f) {
    if (!f) return nullptr;
    return std::make_shared<const T>(std::move(f));
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- Value plugins -------------------------------------------------------------------

class FloatPlugin final : public detail::ValuePlugin {
public:
    FloatPlugin(float from, float to, std::function<float()> get, std::function<void(float)> set)
        : from_(from), to_(to), get_(std::move(get)), set_(std::move(set)) {}
    void Startup() override {
        // Without a getter the start value given to the constructor stays.
        if (get_) from_ = get_();
    }
    // e is not clamped: from 0 to 10, e = 1.1 gives 11 for an overshooting ease, and e = 2.5 gives
    // 25 in the third incremental loop.
    void Apply(float e, bool, bool, ValueTween&) override {
        if (set_) set_(from_ + (to_ - from_) * e);
    }
    float Distance() const override { return std::fabs(to_ - from_); }
    void ReleaseCallbacks() override {
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    float from_, to_;
    std::function<float()> get_;
    std::function<void(float)> set_;
};

class VectorPlugin final : public detail::ValuePlugin {
public:
    VectorPlugin(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to)
        : to_(to), get_(std::move(get)), set_(std::move(set)) {}
    void Startup() override {
        // Read when the tween first starts, not when it is made, so changes made during a delay
        // count.
        if (get_) from_ = get_();
    }
    void Apply(float e, bool, bool, ValueTween&) override {
        if (set_) set_(from_ + (to_ - from_) * e);
    }
    float Distance() const override { return Vector3::Distance(from_, to_); }
    void ReleaseCallbacks() override {
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    Vector3 from_, to_;
    std::function<Vector3()> get_;
    std::function<void(Vector3)> set_;
};

enum class Placement { Position, LocalPosition, Scale };

// Moves or scales a transform. The constructor binds target, through which the tween learns that
// the transform is gone.
class TransformPlugin final : public detail::ValuePlugin {
public:
    TransformPlugin(Transform* t, Placement what, Vector3 to) : transform_(t), what_(what), to_(to) {
        target.Bind(t);
    }
    void Startup() override {
        // The start value is what the transform has at the first start. Restarting later reuses
        // it, since EnsureStartup runs this once.
        if (Transform* t = transform_.get()) from_ = Read(t);
    }
    void Apply(float e, bool, bool, ValueTween&) override {
        // Looked up again on each call, because a callback or another tween may have destroyed the
        // transform since the last one.
        Transform* t = transform_.get();
        if (!t) return;
        Vector3 v = from_ + (to_ - from_) * e;
        switch (what_) {
            case Placement::Position:
                t->SetPosition(v);
                break;
            case Placement::LocalPosition:
                t->SetLocalPosition(v);
                break;
            case Placement::Scale:
                t->SetLocalScale(v);
                break;
        }
    }
    float Distance() const override { return Vector3::Distance(from_, to_); }

private:
    Vector3 Read(Transform* t) const {
        switch (what_) {
            case Placement::Position:
                return t->position();
            case Placement::LocalPosition:
                return t->localPosition();
            case Placement::Scale:
                return t->localScale();
        }
        return {};
    }
    Ref<Transform> transform_;
    Placement what_;
    Vector3 from_, to_;
};

// Interpolates Euler angles instead of quaternions, so a turn can go past 180 degrees or make
// several rounds when shortest_ is off.
class RotatePlugin final : public detail::ValuePlugin {
public:
    RotatePlugin(Transform* t, Vector3 to, bool local, bool shortest)
        : transform_(t), to_(to), local_(local), shortest_(shortest) {
        target.Bind(t);
    }
    void Startup() override {
        Transform* t = transform_.get();
        if (!t) return;
        from_ = local_ ? t->localEulerAngles() : t->eulerAngles();
        // With shortest_ each axis takes the nearer way round: from 350 to 10 the end becomes 370,
        // a turn of +20 instead of -340.
        end_ = to_;
        if (shortest_)
            for (int i = 0; i < 3; ++i)
                end_[i] = from_[i] + Mathf::DeltaAngle(from_[i], to_[i]);
    }
    void Apply(float e, bool, bool, ValueTween&) override {
        Transform* t = transform_.get();
        if (!t) return;
        Quaternion q = Quaternion::Euler(from_ + (end_ - from_) * e);
        if (local_)
            t->SetLocalRotation(q);
        else
            t->SetRotation(q);
    }
    float Distance() const override { return (end_ - from_).magnitude(); }

private:
    Ref<Transform> transform_;
    Vector3 from_, to_, end_;
    bool local_, shortest_;
};

// Fades a whole colour or just its alpha, through a getter and setter.
class ColorPlugin final : public detail::ValuePlugin {
public:
    ColorPlugin(std::function<Color()> get, std::function<void(Color)> set, Color to, bool alphaOnly)
        : to_(to), alphaOnly_(alphaOnly), get_(std::move(get)), set_(std::move(set)) {}
    void Startup() override {
        if (get_) from_ = get_();
    }
    void Apply(float e, bool, bool, ValueTween&) override {
        if (!set_) return;
        // Eases may overshoot; colours stay in range.
        if (alphaOnly_) {
            // Reads the present colour again so that red, green and blue changed by others, such
            // as a tint running at the same time, are kept. Without a getter the start colour is
            // used.
            Color c = get_ ? get_() : from_;
            c.a = Mathf::Clamp01(from_.a + (to_.a - from_.a) * e);
            set_(c);
            return;
        }
        Color c = Color::LerpUnclamped(from_, to_, e);
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
        c.a = Mathf::Clamp01(c.a);
        set_(c);
    }
    float Distance() const override {
        Color d = to_ - from_;
        return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a);
    }
    // Adding whole loops to a clamped colour would soon pin it at 0 or 1.
    bool Incremental() const override { return false; }
    void ReleaseCallbacks() override {
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    Color from_, to_;
    bool alphaOnly_;
    std::function<Color()> get_;
    std::function<void(Color)> set_;
};

// Moves a transform along a curve and reports way points as they are passed. last_ is the way
// point reported most recently, so each is reported once per pass, however many lie within one
// frame.
class PathPlugin final : public detail::ValuePlugin {
public:
    PathPlugin(Transform* t, std::vector<Vector3> points, PathOptions o)
        : transform_(t), curve_(std::move(points), o.type, o.closed, o.resolution), options_(o) {
        target.Bind(t);
    }
    void Apply(float e, bool forward, bool callbacks, ValueTween& owner) override {
        Transform* t = transform_.get();
        if (!t || curve_.WaypointCount() == 0) return;
        // Eases that overshoot stop at the ends of the path.
        float p = Mathf::Clamp01(e);
        Vector3 v = curve_.PointAt(p);
        // A planar path leaves the transform's own z alone.
        if (options_.mode == PathMode::Planar) v.z = options_.local ? t->localPosition().z : t->position().z;
        if (options_.local)
            t->SetLocalPosition(v);
        else
            t->SetPosition(v);

        // A way point is reached going forward once passed or touched, and the same going back.
        const int endIndex = curve_.WaypointAt(1.0f);
        // Starts one step outside the path, so the way point it sets out from is reported too: -1
        // going forward, or endIndex + 1 going back.
        if (!reported_) {
            reported_ = true;
            last_ = forward ? -1 : endIndex + 1;
        }
        if (forward) {
            int now = curve_.WaypointAt(p);
            // A long frame may pass several way points; each is reported in order. last_ also
            // moves when callbacks are off, so way points skipped silently are not reported later.
            while (last_ < now) {
                ++last_;
                // Report returns false when the callback killed or moved the tween. last_ may then
                // belong to a new run and must not be changed further.
                if (callbacks && !Report(last_, owner)) return;
            }
        } else {
            int now = curve_.WaypointAtOrAfter(p);
            // After a yoyo turn last_ still holds the end just reached, so the turning point is
            // not reported twice.
            while (last_ > now) {
                --last_;
                if (callbacks && !Report(last_, owner)) return;
            }
        }
    }
    float Distance() const override { return curve_.Length(); }
    bool Incremental() const override { return false; }
    void ResetProgress() override { reported_ = false; }

private:
    bool Report(int index, ValueTween& owner) {
        int n = curve_.WaypointCount();
        // A closed path of 4 points ends at index 4, which is reported as way point 0.
        return owner.FireWaypoint(n > 0 ? index % n : 0);
    }
    Ref<Transform> transform_;
    PathCurve curve_;
    PathOptions options_;
    int last_ = 0;
    bool reported_ = false;
};

// Registers the new tween with the manager, which keeps it alive even if the caller drops the
// handle.
ValueTweenPtr Make(std::unique_ptr<detail::ValuePlugin> plugin, float duration) {
    auto t = std::make_shared<ValueTween>(std::move(plugin), duration);
    Manager().Add(t);
    return t;
}

// Getter and setter of a colourable that do nothing once it is gone.
std::pair<std::function<Color()>, std::function<void(Color)>> ColorAccess(IColorable* c,
                                                                          detail::Liveness life) {
    // Both functions carry their own copy of life, so they can tell that the target is gone before
    // they touch the raw pointer c.
    auto get = [c, life] { return c && life.Alive() ? c->GetColor() : Color(); };
    auto set = [c, life](Color v) {
        if (c && life.Alive()) c->SetColor(v);
    };
    return {get, set};
}

}  // namespace

// ---- Tween ---------------------------------------------------------------------------

Tween::Tween() = default;
Tween::~Tween() = default;

// Any negative count means endless and 0 means one loop. The count is fixed once the tween has
// started or sits in a sequence, whose length was worked out from it.
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    if (started_ || nested_) return shared_from_this();
    loops_ = loops < 0 ? -1 : loops;
    if (loops_ == 0) loops_ = 1;
    loopType_ = type;
    return shared_from_this();
}

// May change while running: the next render evaluates the new curve at the current time, which can
// make the value jump.
TweenPtr Tween::SetEase(Ease ease, float overshoot, float period) {
    ease_ = ease;
    overshoot_ = overshoot;
    period_ = period;
    return shared_from_this();
}

// Ignored once nested, because Place has already added the delay to the item's start.
TweenPtr Tween::SetDelay(float seconds) {
    if (!started_ && !nested_) {
        delay_ = std::max(0.0f, seconds);
        delayLeft_ = delay_;
    }
    return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return shared_from_this();
}

// Has an effect just until start-up, where the speed is turned into a duration once.
TweenPtr Tween::SetSpeedBased(bool speedBased) {
    if (!startupDone_) speedBased_ = speedBased;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(Object* owner) {
    owner_.Bind(owner);
    return shared_from_this();
}

TweenPtr Tween::SetId(std::string id) {
    id_ = std::move(id);
    return shared_from_this();
}

TweenPtr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return shared_from_this();
}

// Negative scales become 0, which freezes the tween. Step applies the scale, so it does not affect
// a tween driven by a sequence.
TweenPtr Tween::SetTimeScale(float scale) {
    timeScale_ = std::max(0.0f, scale);
    return shared_from_this();
}

// A killed tween takes no new callbacks, here and in the setters below: its old ones may already
// be released, and a new one could hold the tween alive in a cycle.
TweenPtr Tween::OnStart(Callback f) {
    if (!killed_) onStart_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnPlay(Callback f) {
    if (!killed_) onPlay_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnUpdate(Callback f) {
    if (!killed_) onUpdate_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnStepComplete(Callback f) {
    if (!killed_) onStepComplete_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnPause(Callback f) {
    if (!killed_) onPause_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnComplete(Callback f) {
    if (!killed_) onComplete_ = Share(std::move(f));
    return shared_from_this();
}
TweenPtr Tween::OnKill(Callback f) {
    if (!killed_) onKill_ = Share(std::move(f));
    return shared_from_this();
}

// Matches the owner given to SetTarget as well as the object the tween changes.
bool Tween::IsBoundTo(const Object* o) const {
    return o && (owner_.Is(o) || TargetIs(o));
}

// Infinite for endless tweens, so PassTo can clamp to it in both cases.
double Tween::FullDuration() const {
    return loops_ < 0 ? kInfinity : duration_ * loops_;
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops) return static_cast<float>(u_);
    // A finished tween has counted its last loop: with 3 loops of 2 seconds, 6 - 2 * 3 would give
    // 0 instead of 2.
    if (complete_) return static_cast<float>(duration_);
    return static_cast<float>(u_ - duration_ * completedLoops_);
}

float Tween::Duration(bool includeLoops) const {
    return static_cast<float>(includeLoops ? FullDuration() : duration_);
}

// Runs once in the tween's whole life. ResetLife leaves startupDone_ set, so a restart returns to
// the first start value.
void Tween::EnsureStartup() {
    if (startupDone_) return;
    startupDone_ = true;
    Startup();
}

// Runs a callback unless the target is gone, in which case the tween dies. It does not look at
// killed_, because OnKill is fired after the tween is marked.
void Tween::Fire(const std::shared_ptr<const Callback>& f) {
    if (!f) return;
    if (!Alive()) {
        DieSilently();
        return;
    }
    auto keepSelf = shared_from_this();  // the callback may drop the last handle
    auto keepFn = f;                     // … or replace itself
    Guarded(*keepFn);
}

// Raising epoch_ tells a pass further up the call stack to stop. The manager's list is untouched,
// so this may be called during its update.
void Tween::MarkKilled() {
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    ++epoch_;
}

// Ends a tween whose target is gone, without OnKill. The mode settings decide just whether and how
// this is logged.
void Tween::DieSilently() {
    if (killed_) return;
    if (!Manager().safeMode)
        Debug::LogWarning("Tween killed: its target was destroyed");
    else if (Manager().verbose)
        Debug::Log("Tween killed: its target was destroyed");
    MarkKilled();
}

// Brings the tween back to time 0. The start value, the delay and the playing state are left to
// the caller.
void Tween::ResetLife() {
    started_ = false;
    complete_ = false;
    completedLoops_ = 0;
    u_ = 0;
}

void Tween::ReleaseCallbacks() {
    onStart_ = onPlay_ = onUpdate_ = onStepComplete_ = onPause_ = onComplete_ = onKill_ = nullptr;
}

// passLoop and local count in the direction of travel; this turns them into a loop number and a
// time on the tween's own line. Going back through 3 loops of 2 seconds, pass 0 at 0.5 is loop 2
// at 1.5. An endless tween has no last loop to count from, so its number is kept.
void Tween::RenderPass(int passLoop, double local, bool forward, bool callbacks) {
    int loop = forward || loops_ < 0 ? passLoop : loops_ - 1 - passLoop;
    double tau = forward ? local : duration_ - local;
    bool tauForward = forward;
    // Odd yoyo loops run the other way: loop 1 going forward at 0.5 of 2 seconds shows 1.5, with
    // time running back.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) {
        tau = duration_ - tau;
        tauForward = !tauForward;
    }
    RenderLoop(loop, tau, tauForward, callbacks);
}

// Takes the tween to u seconds from where its travel began, finishing each loop on the way.
// Returns false when a callback killed or moved the tween, and the caller must then leave its
// state alone. Not for a complete tween: its loop count equals loops_, so the last render would
// show a loop beyond the end.
bool Tween::PassTo(double u, bool forward, bool callbacks) {
    const unsigned e0 = epoch_;
    auto fire = [&](const std::shared_ptr<const Callback>& f) {
        if (callbacks && f) Fire(f);
        return epoch_ == e0 && !killed_;
    };
    // Start-up comes before the durations are read below, since a speed-based tween gets its
    // duration there.
    if (!started_) {
        started_ = true;
        EnsureStartup();
        if (!fire(onStart_) || !fire(onPlay_)) return false;
    }
    const bool finite = loops_ >= 0;
    const double full = FullDuration();
    u = std::clamp(u, 0.0, full);
    u_ = u;
    int target;
    // Without a duration there is nothing to divide by: a finite tween finishes all its loops at
    // once, and an endless one does a single loop per call, which keeps the loop below from
    // running forever.
    if (duration_ <= 0)
        target = finite ? loops_ : completedLoops_ + 1;
    else if (finite && u >= full)
        target = loops_;
    else
        target = static_cast<int>(std::min(std::floor(u / duration_), 2.0e9));

    // Each finished loop is shown at its exact end and gets its own OnStepComplete. Going from 0.5
    // to 2.3 with loops of 1 second finishes two loops and then shows 0.3 of the third.
    while (completedLoops_ < target) {
        RenderPass(completedLoops_, duration_, forward, callbacks);
        if (epoch_ != e0 || killed_) return false;
        ++completedLoops_;
        if (finite && completedLoops_ >= loops_) {
            if (!fire(onUpdate_) || !fire(onStepComplete_)) return false;
            // Set before OnComplete, so the callback sees a finished tween and may restart it.
            // fire then returns false, which keeps the caller from auto-killing the restarted
            // tween.
            complete_ = true;
            return fire(onComplete_);
        }
        if (!fire(onStepComplete_)) return false;
        BeginLoop();
        if (epoch_ != e0 || killed_) return false;
    }
    RenderPass(completedLoops_, u - completedLoops_ * duration_, forward, callbacks);
    if (epoch_ != e0 || killed_) return false;
    return fire(onUpdate_);
}

// Advances a top-level tween by one frame. A sequence calls PassTo on its children instead, so
// delay and time scale are handled here alone.
void Tween::Step(float scaledDt, float unscaledDt) {
    if (killed_ || !playing_ || complete_) return;
    if (!Alive()) {
        DieSilently();
        return;
    }
    // Set even while the delay runs, so that a tween already under way cannot be put into a
    // sequence.
    everStepped_ = true;
    double dt = static_cast<double>(unscaled_ ? unscaledDt : scaledDt) * timeScale_;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // Time beyond the delay is not lost: with 0.1 left and a frame of 0.25, the tween begins
        // at 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    const unsigned e0 = epoch_;
    if (!PassTo(u_ + dt, true, true)) return;
    // Marked before OnKill runs, so the callback cannot kill it again or restart it.
    if (complete_ && autoKill_ && epoch_ == e0) {
        MarkKilled();
        Fire(onKill_);
    }
}

// With complete, shows the end value first, without callbacks. An endless tween has no end and is
// just killed. The tween leaves the manager's list at the next Compact.
void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete && loops_ >= 0 && !complete_ && Alive()) {
        ++epoch_;  // a pass in progress stops here
        PassTo(FullDuration(), true, false);
        complete_ = true;
    }
    MarkKilled();
}

// Jumps to the end. The steps on the way fire nothing; just OnComplete runs, then OnKill if the
// tween is auto-killed.
void Tween::Complete() {
    if (killed_ || complete_) return;
    if (loops_ < 0) {
        if (Manager().verbose) Debug::Log("Tween: an endless tween cannot complete");
        return;
    }
    if (!Alive()) {
        DieSilently();
        return;
    }
    // Stops a pass already in progress and gives the number that the checks below compare with.
    const unsigned e0 = ++epoch_;
    if (!started_) {
        started_ = true;  // completed without ever starting: no OnStart
        // Must come before FullDuration is read, as start-up may replace the duration of a
        // speed-based tween.
        EnsureStartup();
    }
    PassTo(FullDuration(), true, false);
    // A setter called during the pass may itself have killed or moved the tween, even with
    // callbacks off.
    if (epoch_ != e0) return;
    complete_ = true;
    Fire(onComplete_);
    if (epoch_ != e0 || killed_) return;
    // A nested tween stays, because its sequence may play it again in the next loop.
    if (autoKill_ && !nested_) {
        MarkKilled();
        Fire(onKill_);
    }
}

// Leaves epoch_ alone, so a pass that is under way when a callback pauses the tween still finishes
// its frame.
void Tween::Pause() {
    if (killed_ || !playing_) return;
    playing_ = false;
    Fire(onPause_);
}

void Tween::Play() {
    if (killed_ || playing_) return;
    playing_ = true;
    // OnPlay for the first start comes from PassTo, so here it fires just when a started tween
    // resumes.
    if (started_ && !complete_) Fire(onPlay_);
}

// Works on a finished tween too, if auto-kill has not ended it.
void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    ++epoch_;
    // Shows the start value at once, even if a delay follows. It must come before ResetLife:
    // showing the start of a path marks way point 0 as reported, and the reset clears that again.
    if (startupDone_ && Alive()) RenderStart();
    ResetLife();
    delayLeft_ = includeDelay ? delay_ : 0;
    playing_ = true;
}

// Replays silently from 0 to the given time rather than jumping, so that loop counts, way points
// and the items of a sequence are as if the time had been played. Any delay is dropped.
void Tween::Goto(float seconds, bool andPlay) {
    if (killed_) return;
    if (!Alive()) {
        DieSilently();
        return;
    }
    ++epoch_;
    ResetLife();
    started_ = true;
    EnsureStartup();
    delayLeft_ = 0;
    PassTo(std::max(0.0, static_cast<double>(seconds)), true, false);
    playing_ = andPlay;
    if (complete_ && autoKill_ && !nested_) MarkKilled();  // reached the end: done, silently
}

// ---- ValueTween ----------------------------------------------------------------------

ValueTween::ValueTween(std::unique_ptr<detail::ValuePlugin> plugin, float duration)
    : plugin_(std::move(plugin)), durationOrSpeed_(std::max(0.0f, duration)) {
    // Stands until start-up; with speedBased_ the number is a speed and duration_ is replaced
    // there.
    duration_ = durationOrSpeed_;
}

// Defined here because destroying plugin_ needs the full ValuePlugin type.
ValueTween::~ValueTween() = default;

ValueTweenPtr ValueTween::OnWaypointChange(std::function<void(int)> f) {
    if (!killed_) onWaypoint_ = Share(std::move(f));
    return Me();
}

// Returns false if the tween died or its callback killed or moved it, which tells the path plugin
// to stop reporting.
bool ValueTween::FireWaypoint(int index) {
    if (!onWaypoint_) return true;
    const unsigned e0 = epoch_;
    if (!Alive()) {
        DieSilently();
        return false;
    }
    auto keepSelf = shared_from_this();
    auto keepFn = onWaypoint_;
    Guarded([&] { (*keepFn)(index); });
    return epoch_ == e0 && !killed_;
}

void ValueTween::Startup() {
    // First, because Distance needs the start value. A distance of 10 at speed 5 lasts 2 seconds;
    // speed 0 gives duration 0.
    plugin_->Startup();
    if (speedBased_) duration_ = durationOrSpeed_ > 0 ? plugin_->Distance() / durationOrSpeed_ : 0;
}

void ValueTween::RenderLoop(int loop, double tau, bool tauForward, bool callbacks) {
    // With no duration the value goes straight to the end of its travel: 1 forward, 0 back.
    float p = duration_ > 0 ? static_cast<float>(tau / duration_) : (tauForward ? 1.0f : 0.0f);
    float e = Evaluate(ease_, p, overshoot_, period_);
    // Each loop carries on where the last one ended: halfway through loop 2, a linear e is 2.5,
    // which takes 0 to 10 up to 25.
    if (loopType_ == LoopType::Incremental && plugin_->Incremental()) e += static_cast<float>(loop);
    plugin_->Apply(e, tauForward, callbacks, *this);
}

void ValueTween::BeginLoop() {
    // A yoyo loop sets out from where the last one stopped, so its progress stays valid. Other
    // loops jump back to the start.
    if (loopType_ != LoopType::Yoyo) plugin_->ResetProgress();
}

void ValueTween::RenderStart() {
    plugin_->Apply(0, true, false, *this);
}

// The plugin's progress is cleared with the rest, so way points are reported again in the new run.
void ValueTween::ResetLife() {
    Tween::ResetLife();
    plugin_->ResetProgress();
}

bool ValueTween::TargetAlive() const {
    return plugin_->target.Alive();
}
bool ValueTween::TargetIs(const Object* o) const {
    return plugin_->target.Is(o);
}

void ValueTween::ReleaseCallbacks() {
    Tween::ReleaseCallbacks();
    onWaypoint_ = nullptr;
    plugin_->ReleaseCallbacks();
}

// ---- Factories -----------------------------------------------------------------------

ValueTweenPtr Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // No getter, so start-up leaves from as given.
    return Make(std::make_unique<FloatPlugin>(from, to, nullptr, std::move(onValue)), duration);
}

// The 0 is replaced by the getter's value when the tween starts.
ValueTweenPtr Tween::Float(std::function<float()> get, std::function<void(float)> set, float to,
                           float duration) {
    return Make(std::make_unique<FloatPlugin>(0.0f, to, std::move(get), std::move(set)), duration);
}

ValueTweenPtr Tween::Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                            float duration) {
    return Make(std::make_unique<VectorPlugin>(std::move(get), std::move(set), to), duration);
}

ValueTweenPtr Tween::Move(Transform* target, Vector3 to, float duration) {
    return Make(std::make_unique<TransformPlugin>(target, Placement::Position, to), duration);
}

ValueTweenPtr Tween::MoveLocal(Transform* target, Vector3 to, float duration) {
    return Make(std::make_unique<TransformPlugin>(target, Placement::LocalPosition, to), duration);
}

ValueTweenPtr Tween::Path(Transform* target, std::vector<Vector3> wayPoints, float duration,
                          PathOptions options) {
    return Make(std::make_unique<PathPlugin>(target, std::move(wayPoints), options), duration);
}

ValueTweenPtr Tween::Scale(Transform* target, Vector3 to, float duration) {
    return Make(std::make_unique<TransformPlugin>(target, Placement::Scale, to), duration);
}

ValueTweenPtr Tween::Scale(Transform* target, float to, float duration) {
    return Scale(target, Vector3(to, to, to), duration);
}

ValueTweenPtr Tween::Rotate(Transform* target, Vector3 euler, float duration, bool shortest) {
    return Make(std::make_unique<RotatePlugin>(target, euler, false, shortest), duration);
}

ValueTweenPtr Tween::RotateLocal(Transform* target, Vector3 euler, float duration, bool shortest) {
    return Make(std::make_unique<RotatePlugin>(target, euler, true, shortest), duration);
}

ValueTweenPtr Tween::Tint(IColorable* target, Color to, float duration) {
    detail::Liveness life;
    // A colourable that is not an Object binds nothing, so its life is not tracked and the caller
    // must keep it for as long as the tween runs.
    life.Bind(dynamic_cast<Object*>(target));
    auto [get, set] = ColorAccess(target, life);
    auto plugin = std::make_unique<ColorPlugin>(get, set, to, false);
    // The tween needs the same binding as the two functions: they skip a dead target, while this
    // one lets the tween end.
    plugin->target = life;
    return Make(std::move(plugin), duration);
}

ValueTweenPtr Tween::Tint(std::function<Color()> get, std::function<void(Color)> set, Color to,
                          float duration) {
    return Make(std::make_unique<ColorPlugin>(std::move(get), std::move(set), to, false), duration);
}

ValueTweenPtr Tween::Fade(IColorable* target, float alpha, float duration) {
    detail::Liveness life;
    life.Bind(dynamic_cast<Object*>(target));
    auto [get, set] = ColorAccess(target, life);
    // Just the alpha of this end colour is written; the rest of the colour comes from the target.
    auto plugin = std::make_unique<ColorPlugin>(get, set, Color(0, 0, 0, alpha), true);
    plugin->target = life;
    return Make(std::move(plugin), duration);
}

ValueTweenPtr Tween::Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                          float duration) {
    return Make(std::make_unique<ColorPlugin>(std::move(get), std::move(set), Color(0, 0, 0, alpha), true),
                duration);
}

// ---- Sequence ------------------------------------------------------------------------

Sequence::Sequence() = default;

// Starts as a top-level tween stepped by the manager, until it is placed in another sequence.
SequencePtr Sequence::Create() {
    auto s = std::make_shared<Sequence>();
    Manager().Add(s);
    return s;
}

// A sequence can be changed just before its first step, since its duration and the order of its
// items must not move while it plays. Pass null for t to check the sequence alone. A refusal is
// logged with the first reason found.
bool Sequence::CanAdd(const TweenPtr& t, const char* what) const {
    const char* problem = nullptr;
    if (killed_)
        problem = "the sequence was killed";
    else if (started_ || everStepped_)
        problem = "the sequence has already started";
    else if (t && t.get() == this)
        problem = "a sequence cannot hold itself";
    else if (t && t->killed_)
        problem = "the tween was killed";
    else if (t && t->nested_)
        problem = "the tween is already in a sequence";
    else if (t && (t->started_ || t->everStepped_))
        problem = "the tween has already started";
    if (!problem) return true;
    Debug::LogWarning(std::string("Sequence.") + what + ": " + problem);
    return false;
}

void Sequence::Place(double at, TweenPtr t) {
    // A sequence needs a finite length to place what follows and to play backward.
    if (t->loops_ < 0) {
        Debug::LogWarning("Sequence: an endless tween plays one loop inside a sequence");
        t->loops_ = 1;
    }
    t->nested_ = true;
    t->managed_ = false;  // the manager drops it; this sequence drives it
    t->playing_ = true;
    // Such a tween also takes its start value now, not when its turn comes.
    if (t->speedBased_) t->EnsureStartup();  // its length is needed now
    Item item;
    // The delay becomes part of the start, as nested tweens do not go through Step: placed at 2
    // with a delay of 0.5, the item starts at 2.5, and with a length of 1 the sequence lasts at
    // least 3.5.
    item.start = std::max(0.0, at) + t->delay_;
    t->delay_ = 0;
    t->delayLeft_ = 0;
    item.length = t->FullDuration();
    item.tween = std::move(t);
    // Kept without the delay, so a joined tween lines up with the place and not with the delayed
    // start.
    lastPlaced_ = std::max(0.0, at);
    duration_ = std::max(duration_, item.start + item.length);
    items_.push_back(std::move(item));
    // Forward play stops at the first item that starts later, so the items must be in order of
    // start. The stable sort keeps items with equal starts in the order they were added.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
}

SequencePtr Sequence::Append(TweenPtr t) {
    if (t && CanAdd(t, "Append")) Place(duration_, std::move(t));
    return Me();
}

// Starts with the tween placed last: after appending A of 2 seconds and B of 3, a joined C starts
// at 2 like B.
SequencePtr Sequence::Join(TweenPtr t) {
    if (t && CanAdd(t, "Join")) Place(lastPlaced_, std::move(t));
    return Me();
}

SequencePtr Sequence::Insert(float at, TweenPtr t) {
    if (t && CanAdd(t, "Insert")) Place(at, std::move(t));
    return Me();
}

SequencePtr Sequence::AppendInterval(float seconds) {
    if (CanAdd(nullptr, "AppendInterval")) {
        // A Join after an interval starts together with the interval, not after it.
        lastPlaced_ = duration_;
        duration_ += std::max(0.0f, seconds);
    }
    return Me();
}

SequencePtr Sequence::AppendCallback(Callback f) {
    return InsertCallback(static_cast<float>(duration_), std::move(f));
}

SequencePtr Sequence::InsertCallback(float at, Callback f) {
    if (!CanAdd(nullptr, "InsertCallback")) return Me();
    Item item;
    item.start = std::max(0.0f, at);
    item.callback = Share(std::move(f));
    // A callback beyond the end makes the sequence longer. lastPlaced_ is unchanged, so a later
    // Join still refers to the last tween or interval.
    duration_ = std::max(duration_, item.start);
    items_.push_back(std::move(item));
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
    return Me();
}

// Brings each item that time has reached up to tau. The loop number is unused, so an incremental
// sequence plays its loops like restarts.
void Sequence::RenderLoop(int, double tau, bool tauForward, bool callbacks) {
    const unsigned e0 = epoch_;
    auto visit = [&](Item& it, double u) {
        if (it.callback || !it.tween) {
            if (it.fired) return true;
            // Set before the call, so a callback that leads back here does not run twice. It is
            // set with callbacks off too, so items skipped by Goto do not fire later.
            it.fired = true;
            if (callbacks && it.callback) {
                if (!Alive()) {
                    DieSilently();
                    return false;
                }
                auto keepSelf = shared_from_this();
                auto keepFn = it.callback;
                Guarded(*keepFn);
            }
            return epoch_ == e0 && !killed_;
        }
        Tween& c = *it.tween;
        if (c.killed_ || c.complete_) return true;
        if (!c.Alive()) {
            // A child whose target is gone ends alone; the sequence goes on with the others.
            c.DieSilently();
            return true;
        }
        // Its result is ignored, because a child killed by its own callback does not stop the
        // sequence. What counts is whether the sequence itself was changed, checked next.
        c.PassTo(std::min(u, it.length), tauForward, callbacks);
        return epoch_ == e0 && !killed_;
    };
    if (tauForward) {
        for (size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            if (tau < it.start) break;
            if (!visit(it, tau - it.start)) return;
        }
    } else {
        // Going back, the latest items come first, so tweens on a shared target are undone in
        // reverse order.
        for (size_t i = items_.size(); i-- > 0;) {
            Item& it = items_[i];
            double end = it.start + it.length;
            // Skips instead of stopping: the items are sorted by start, so a longer one further
            // down may end later.
            if (tau > end) continue;
            // Time is measured back from the item's end: with start 2 and length 1, tau = 2.75
            // passes 0.25.
            if (!visit(it, end - tau)) return;
        }
    }
}

void Sequence::BeginLoop() {
    // Puts the start values back before the children are reset, so the progress marked by showing
    // them is cleared. A yoyo loop keeps the values it has just reached.
    if (loopType_ != LoopType::Yoyo) RenderStart();
    for (Item& it : items_) {
        it.fired = false;
        // Lets finished children play again. In a yoyo sequence this is what allows them to run
        // back, and callbacks to fire on the way.
        if (it.tween) it.tween->ResetLife();
    }
}

void Sequence::RenderStart() {
    // Latest first, so the earliest tween of a shared target leaves its start value.
    for (size_t i = items_.size(); i-- > 0;) {
        Tween* t = items_[i].tween.get();
        // A child that has not started has no start value to show yet.
        if (t && !t->killed_ && t->startupDone_ && t->Alive()) t->RenderStart();
    }
}

// Children are reset as well, nested sequences included, or finished ones would be skipped in the
// new run.
void Sequence::ResetLife() {
    Tween::ResetLife();
    for (Item& it : items_) {
        it.fired = false;
        if (it.tween) it.tween->ResetLife();
    }
}

// The manager does not hold the children, so they are killed and released here along with the
// sequence. Handles kept elsewhere then refer to dead tweens.
void Sequence::ReleaseCallbacks() {
    Tween::ReleaseCallbacks();
    for (Item& it : items_) {
        it.callback = nullptr;
        if (it.tween) {
            it.tween->MarkKilled();
            it.tween->ReleaseCallbacks();
        }
    }
}

// ---- The library ---------------------------------------------------------------------

void Tweens::Init(bool recycle, bool safeMode, bool verbose) {
    auto& m = Manager();
    m.recycle = recycle;
    m.safeMode = safeMode;
    m.verbose = verbose;
    if (verbose) Debug::Log(std::string("Tweens ready (safe mode ") + (safeMode ? "on" : "off") + ")");
}

void Tweens::SetCapacity(int tweens, int sequences) {
    auto& m = Manager();
    // Negative numbers count as 0. Tweens and sequences share one list, so the two are added up.
    m.capacity = static_cast<size_t>(std::max(0, tweens) + std::max(0, sequences));
    m.active.reserve(m.capacity);
}

int Tweens::PauseAll() {
    return Manager().ForEachTop([](Tween& t) { return t.IsPlaying(); }, [](Tween& t) { t.Pause(); });
}

int Tweens::PlayAll() {
    // Finished tweens kept by SetAutoKill(false) are passed over; they need Restart to run again.
    return Manager().ForEachTop([](Tween& t) { return !t.playing_ && !t.complete_; },
                                [](Tween& t) { t.Play(); });
}

int Tweens::KillAll(bool complete) {
    return Manager().ForEachTop([](Tween&) { return true; }, [complete](Tween& t) { t.Kill(complete); });
}

// The target may be a component or its game object, or the owner set with SetTarget. Null matches
// nothing.
int Tweens::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return Manager().ForEachTop([target](Tween& t) { return t.IsBoundTo(target); },
                                [complete](Tween& t) { t.Kill(complete); });
}

int Tweens::Kill(const std::string& id, bool complete) {
    return Manager().ForEachTop([&id](Tween& t) { return t.id_ == id; },
                                [complete](Tween& t) { t.Kill(complete); });
}

int Tweens::Pause(const std::string& id) {
    return Manager().ForEachTop([&id](Tween& t) { return t.id_ == id && t.IsPlaying(); },
                                [](Tween& t) { t.Pause(); });
}

int Tweens::Play(const std::string& id) {
    return Manager().ForEachTop([&id](Tween& t) { return t.id_ == id && !t.playing_ && !t.complete_; },
                                [](Tween& t) { t.Play(); });
}

// Finished tweens do not count as paused, though both wait in the list. Children of a sequence are
// not listed.
std::vector<TweenPtr> Tweens::PausedTweens() {
    std::vector<TweenPtr> out;
    for (auto& t : Manager().active)
        if (t->managed_ && !t->killed_ && !t->playing_ && !t->complete_) out.push_back(t);
    return out;
}

std::vector<TweenPtr> Tweens::PlayingTweens() {
    std::vector<TweenPtr> out;
    for (auto& t : Manager().active)
        if (t->managed_ && t->IsPlaying()) out.push_back(t);
    return out;
}

int Tweens::TotalPlayingTweens() {
    int n = 0;
    for (auto& t : Manager().active)
        if (t->managed_ && t->IsPlaying()) ++n;
    return n;
}

// Counts paused and finished tweens as well, as long as they are not killed. A sequence counts as
// one, whatever it holds.
int Tweens::TotalActiveTweens() {
    int n = 0;
    for (auto& t : Manager().active)
        if (t->managed_ && !t->killed_) ++n;
    return n;
}

void Tweens::Update(float scaledDt, float unscaledDt) {
    Manager().Update(scaledDt, unscaledDt);
}

void RegisterTween() {
    RegisterEngineModule({
        "tween",
        20,
        [](Engine& e) {
            // Each engine start gets a fresh manager with default settings.
            g_manager = std::make_shared<detail::TweenManager>();
            e.AddSystem(FramePhase::Tweens,
                        [&e] { Tweens::Update(e.time.deltaTime, e.time.unscaledDeltaTime); });
        },
        [](Engine&) {
            // Tweens are killed and their callbacks released before the manager goes, so tweens
            // whose handles live on hold no functions.
            if (*g_manager) (*g_manager)->Shutdown();
            g_manager = nullptr;
        },
    });
}

}  // namespace engine::tween
