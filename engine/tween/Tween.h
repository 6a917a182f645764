#pragma once
// Tweens: values driven over time by the frame loop (FramePhase::Tweens).
//
//   auto t = Tween::Move(finger->transform(), {2, 1, 0}, 0.5f)
//                ->SetEase(Ease::OutQuad)
//                ->SetLoops(-1, LoopType::Yoyo)
//                ->OnStepComplete([] { … });
//   auto s = Sequence::Create()->Append(press)->Append(glide)->AppendInterval(0.2f);
//
// Handles are shared pointers and stay safe to call after the tween died (calls then do
// nothing). A tween plays at once: it waits its delay, then starts (captures its start values
// and runs OnStart), advances by the frame's scaled time (or real time with SetUpdate(true)),
// and after its last loop runs OnComplete and is removed (unless SetAutoKill(false)).
//
// Rules worth knowing:
// - Kills are silent: Kill() never runs a callback, so killing from inside an owner's own
//   teardown never re-enters it. Kill(true) first jumps to the end state (values only); an
//   endlessly looping tween has no end state, so Kill(true) only kills it.
// - A tween whose owner (SetTarget) or whose transform/colour target was destroyed, or is
//   about to be at the end of this frame, is killed silently: no callback reaches it.
// - OnKill runs when the library removes a tween by itself after it completed.
// - Complete() jumps to the end, runs OnComplete (and OnKill when auto-killed); it does
//   nothing for an endless tween.
// - Tweens nested in a sequence are driven by it: their own Play/Pause/delay are not used
//   (a delay set before adding shifts the tween's place in the sequence). Each loop of the
//   sequence is a fresh run of every nested tween, so their callbacks fire on every loop,
//   in either direction of a yoyo (a nested tween starts when the sequence reaches it and
//   completes when the sequence has passed it).
// - Callbacks may create, kill or restart any tween, this one included; a tween created in
//   a callback first moves in the next frame.
// - Loops: -1 is endless. Yoyo plays every second loop backwards; Incremental adds the
//   change of one loop to every following loop (value tweens; paths and colours restart).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Path.h"

namespace engine {
class Transform;
class GameObject;
class IColorable;
}  // namespace engine

namespace engine::tween {

enum class LoopType { Restart, Yoyo, Incremental };
// Planar paths keep the target's own z; Full3D follows the way points' z too.
enum class PathMode { Full3D, Planar };

class Tween;
class ValueTween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using ValueTweenPtr = std::shared_ptr<ValueTween>;
using SequencePtr = std::shared_ptr<Sequence>;
using Callback = std::function<void()>;

struct PathOptions {
    PathType type = PathType::CatmullRom;
    PathMode mode = PathMode::Full3D;
    int resolution = 10;  // samples per curved segment (constant-speed table)
    bool closed = false;  // ends back at the first way point
    bool local = false;   // way points are local positions (in the parent's space)
};

namespace detail {
class TweenManager;
struct Liveness {
    Ref<Object> object;
    Ref<GameObject> host;  // the object a component target lives on
    bool bound = false;
    void Bind(Object* o);
    bool Alive() const;
    bool Is(const Object* o) const;
};
}  // namespace detail

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- Tweens of values. With speed-based tweens `duration` is a speed (units per second).
    // From → to, reporting each value.
    static ValueTweenPtr Float(float from, float to, float duration, std::function<void(float)> onValue);
    // From the getter's value when the tween starts, to `to`.
    static ValueTweenPtr Float(std::function<float()> get, std::function<void(float)> set, float to,
                               float duration);
    static ValueTweenPtr Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                                float duration);
    static ValueTweenPtr Move(Transform* target, Vector3 to, float duration);
    static ValueTweenPtr MoveLocal(Transform* target, Vector3 to, float duration);
    // Through the way points in order, from the first (the target is placed there at start).
    static ValueTweenPtr Path(Transform* target, std::vector<Vector3> wayPoints, float duration,
                              PathOptions options = {});
    static ValueTweenPtr Scale(Transform* target, Vector3 to, float duration);
    static ValueTweenPtr Scale(Transform* target, float to, float duration);
    // To Euler angles in degrees; `shortest` turns each axis the short way round, otherwise
    // the angles are interpolated as given (0 → 360 is a full turn).
    static ValueTweenPtr Rotate(Transform* target, Vector3 euler, float duration, bool shortest = true);
    static ValueTweenPtr RotateLocal(Transform* target, Vector3 euler, float duration, bool shortest = true);
    static ValueTweenPtr Tint(IColorable* target, Color to, float duration);
    static ValueTweenPtr Tint(std::function<Color()> get, std::function<void(Color)> set, Color to,
                              float duration);
    // Alpha only: the colour's other channels are read every step and kept.
    static ValueTweenPtr Fade(IColorable* target, float alpha, float duration);
    static ValueTweenPtr Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                              float duration);

    // ---- Options; each returns the tween so calls chain.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f);
    TweenPtr SetDelay(float seconds);
    // true: real time, independent of the game's time scale.
    TweenPtr SetUpdate(bool unscaledTime);
    TweenPtr SetSpeedBased(bool speedBased = true);
    // The owner: the tween dies silently with it.
    TweenPtr SetTarget(Object* owner);
    TweenPtr SetId(std::string id);
    TweenPtr SetAutoKill(bool autoKill);
    TweenPtr SetTimeScale(float scale);
    TweenPtr OnStart(Callback f);         // first start after the delay (again after Restart)
    TweenPtr OnPlay(Callback f);          // start, and every resume from a pause
    TweenPtr OnUpdate(Callback f);        // every step
    TweenPtr OnStepComplete(Callback f);  // end of every loop
    TweenPtr OnPause(Callback f);
    TweenPtr OnComplete(Callback f);  // after the last loop (never for endless tweens)
    TweenPtr OnKill(Callback f);      // removed after completing

    // ---- Control.
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    void Restart(bool includeDelay = true);
    // Jumps to `seconds` of play (loops included, delay excluded) without callbacks; at or
    // past the end the tween is complete (and killed when auto-kill is on).
    void Goto(float seconds, bool andPlay = false);

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool IsNested() const { return nested_; }
    // Seconds played (without the delay); with includeLoops false, within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all loops (infinity for endless tweens).
    float Duration(bool includeLoops = true) const;
    int Loops() const { return loops_; }
    int CompletedLoops() const { return completedLoops_; }
    LoopType loopType() const { return loopType_; }
    float Delay() const { return delay_; }
    const std::string& id() const { return id_; }
    Object* owner() const { return owner_.object.get(); }
    // Whether this tween is owned by `o`, targets it, or targets a component of it.
    bool IsBoundTo(const Object* o) const;

protected:
    Tween();
    friend class Sequence;
    friend class detail::TweenManager;
    friend class Tweens;
    template <class Self>
    friend class TweenOf;

    // Captures start values (once, before the first start).
    virtual void Startup() {}
    // Shows the tween at `tau` seconds into loop `loop` (real play direction given by
    // tauForward) and, with callbacks, runs what that passage raises.
    virtual void RenderLoop(int loop, double tau, bool tauForward, bool callbacks) = 0;
    // A new loop of the tween's own begins (not the first).
    virtual void BeginLoop() {}
    // Shows the start state without callbacks (rewinding sequences).
    virtual void RenderStart() = 0;
    // A fresh run: not started, no loops done.
    virtual void ResetLife();
    virtual bool TargetAlive() const { return true; }
    virtual bool TargetIs(const Object*) const { return false; }
    virtual void ReleaseCallbacks();

    // Frame step of a top-level tween.
    void Step(float scaledDt, float unscaledDt);
    // Moves the run to `u` seconds in the direction of travel; false when a callback
    // interrupted (killed, restarted or completed the tween).
    bool PassTo(double u, bool forward, bool callbacks);
    void RenderPass(int passLoop, double local, bool forward, bool callbacks);
    bool Alive() const { return owner_.Alive() && TargetAlive(); }
    void Fire(const std::shared_ptr<const Callback>& f);
    void MarkKilled();
    void DieSilently();
    double FullDuration() const;
    void EnsureStartup();

    // Options.
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Linear;
    float overshoot_ = kDefaultOvershoot, period_ = 0;
    float delay_ = 0;
    bool unscaled_ = false;
    bool speedBased_ = false;
    bool autoKill_ = true;
    float timeScale_ = 1;
    std::string id_;
    detail::Liveness owner_;
    std::shared_ptr<const Callback> onStart_, onPlay_, onUpdate_, onStepComplete_, onPause_, onComplete_,
        onKill_;

    // State.
    double duration_ = 0;  // one loop
    double u_ = 0;         // seconds into the run
    double delayLeft_ = 0;
    int completedLoops_ = 0;
    unsigned epoch_ = 0;  // bumped by every jump or kill, so a pass in progress stops
    bool started_ = false;
    bool startupDone_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool playing_ = true;
    bool nested_ = false;
    bool managed_ = false;  // in the manager's list (top level)
    bool everStepped_ = false;
};

// Chained setters typed as the concrete tween, so a chain keeps its type.
template <class Self>
class TweenOf : public Tween {
public:
    std::shared_ptr<Self> SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return Me();
    }
    std::shared_ptr<Self> SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f) {
        Tween::SetEase(ease, overshoot, period);
        return Me();
    }
    std::shared_ptr<Self> SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return Me();
    }
    std::shared_ptr<Self> SetUpdate(bool unscaledTime) {
        Tween::SetUpdate(unscaledTime);
        return Me();
    }
    std::shared_ptr<Self> SetSpeedBased(bool speedBased = true) {
        Tween::SetSpeedBased(speedBased);
        return Me();
    }
    std::shared_ptr<Self> SetTarget(Object* owner) {
        Tween::SetTarget(owner);
        return Me();
    }
    std::shared_ptr<Self> SetId(std::string id) {
        Tween::SetId(std::move(id));
        return Me();
    }
    std::shared_ptr<Self> SetAutoKill(bool autoKill) {
        Tween::SetAutoKill(autoKill);
        return Me();
    }
    std::shared_ptr<Self> SetTimeScale(float scale) {
        Tween::SetTimeScale(scale);
        return Me();
    }
    std::shared_ptr<Self> OnStart(Callback f) {
        Tween::OnStart(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnPlay(Callback f) {
        Tween::OnPlay(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnUpdate(Callback f) {
        Tween::OnUpdate(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnStepComplete(Callback f) {
        Tween::OnStepComplete(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnPause(Callback f) {
        Tween::OnPause(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnComplete(Callback f) {
        Tween::OnComplete(std::move(f));
        return Me();
    }
    std::shared_ptr<Self> OnKill(Callback f) {
        Tween::OnKill(std::move(f));
        return Me();
    }

protected:
    std::shared_ptr<Self> Me() { return std::static_pointer_cast<Self>(shared_from_this()); }
};

namespace detail {
class ValuePlugin;
}

// A tween of one value (number, vector, placement, colour, path).
class ValueTween final : public TweenOf<ValueTween> {
public:
    explicit ValueTween(std::unique_ptr<detail::ValuePlugin> plugin, float duration);
    ~ValueTween() override;
    // Path tweens: the index of each way point the target reaches (0 at the start; a closed
    // path reports 0 again when it is back).
    ValueTweenPtr OnWaypointChange(std::function<void(int)> f);
    // Runs the way-point callback; false when it interrupted the tween.
    bool FireWaypoint(int index);

protected:
    void Startup() override;
    void RenderLoop(int loop, double tau, bool tauForward, bool callbacks) override;
    void BeginLoop() override;
    void RenderStart() override;
    void ResetLife() override;
    bool TargetAlive() const override;
    bool TargetIs(const Object* o) const override;
    void ReleaseCallbacks() override;

private:
    std::unique_ptr<detail::ValuePlugin> plugin_;
    std::shared_ptr<const std::function<void(int)>> onWaypoint_;
    float durationOrSpeed_;
};

// Tweens and callbacks placed on one timeline, played as one tween.
class Sequence final : public TweenOf<Sequence> {
public:
    static SequencePtr Create();
    // At the end of the timeline.
    SequencePtr Append(TweenPtr t);
    // At the same place as the last tween added.
    SequencePtr Join(TweenPtr t);
    // At `at` seconds from the start.
    SequencePtr Insert(float at, TweenPtr t);
    SequencePtr AppendInterval(float seconds);
    SequencePtr AppendCallback(Callback f);
    SequencePtr InsertCallback(float at, Callback f);
    size_t Count() const { return items_.size(); }

    Sequence();

protected:
    void RenderLoop(int loop, double tau, bool tauForward, bool callbacks) override;
    void BeginLoop() override;
    void RenderStart() override;
    void ResetLife() override;
    void ReleaseCallbacks() override;

private:
    struct Item {
        TweenPtr tween;
        std::shared_ptr<const Callback> callback;
        double start = 0, length = 0;
        bool fired = false;
    };
    bool CanAdd(const TweenPtr& t, const char* what) const;
    void Place(double at, TweenPtr t);
    std::vector<Item> items_;
    double lastPlaced_ = 0;
};

// The library as a whole.
class Tweens {
public:
    // `recycle` is accepted for compatibility of set-up code; tweens are never reused, so
    // handles stay valid. `safeMode` kills tweens of destroyed targets silently (off: with
    // a warning). `verbose` logs what the library does on its own.
    static void Init(bool recycle = false, bool safeMode = true, bool verbose = false);
    static void SetCapacity(int tweens, int sequences);
    static int PauseAll();
    static int PlayAll();
    static int KillAll(bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int Pause(const std::string& id);
    static int Play(const std::string& id);
    // Every paused top-level tween, including ones paused before the last PauseAll.
    static std::vector<TweenPtr> PausedTweens();
    static std::vector<TweenPtr> PlayingTweens();
    static int TotalPlayingTweens();
    static int TotalActiveTweens();
    // One frame of the library; the module calls it in FramePhase::Tweens.
    static void Update(float scaledDt, float unscaledDt);
};

}  // namespace engine::tween
