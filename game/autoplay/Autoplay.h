#pragma once
// The child's autoplay: plays the game as a small child would, through the pointer only.
// Before each frame reads its input it looks at the active scene and lets that scene's
// strategy (registered by scene name) queue taps and drags at the screen points of the
// objects it means: world objects through the main camera, UI elements through the corners
// of their rectangles. It never calls game code to act. While a scene switch or its fade
// runs it does nothing; a scene without a strategy is watched and left alone. A full-screen
// ad is waited out, or now and then closed by a tap on its close box, as a grown-up would.
//
//   engine::Engine e(options);
//   game::Autoplay child({.age = 5});
//   child.Start();              // before the first frame; stops with the object
//   e.Boot();
//   while (...) e.Step(dt);
//
// Every choice (pauses, jitter, which way to go on) comes from the child's own generator,
// seeded from one draw of the world's seeded Random when it starts: a given seed plays the
// same way every time, and other seeds take the other ways.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {

// A finger on the screen, driven by the run's clock: gestures and pauses, one after the
// other. A stroke presses at its start point, glides to its end point over its length (a
// move every frame) and lifts there; a tap is a stroke that stays put. Points are screen
// pixels with the origin at the bottom-left.
class AutoplayHand {
public:
    void Stroke(engine::Vector2 from, engine::Vector2 to, double seconds);
    // Presses at the first point and glides through the others without lifting, `seconds`
    // a leg, then lets go at the last one.
    void Path(const std::vector<engine::Vector2>& points, double seconds);
    void Pause(double seconds);
    // Nothing queued and nothing under way.
    bool Idle() const { return queue_.empty(); }
    bool Pressed() const { return pressed_; }
    // Queues into `input` what is due at `now` (at most one press or release a frame, so
    // the game sees every one).
    void Feed(double now, engine::InputState& input);
    // Forgets every gesture; a pressed finger lifts where it is.
    void Lift(engine::InputState& input);

private:
    struct Gesture {
        bool stroke = false;
        engine::Vector2 from, to;
        double seconds = 0;
        bool joined = false;  // goes on from where the finger is, without a press
        bool hold = false;    // keeps the finger down at its end
    };
    std::deque<Gesture> queue_;
    double startedAt_ = -1;  // start of the front gesture; < 0 until it begins
    bool pressed_ = false;
    engine::Vector2 at_;
};

class Autoplay;

// What the child does in one scene. A new one is made at every visit of its scene; Update
// runs once a frame while the scene is active, no switch or fade runs and the hand is idle.
class AutoplayStrategy {
public:
    virtual ~AutoplayStrategy() = default;
    virtual void Update(Autoplay& child) = 0;
};

struct AutoplayOptions {
    int age = 5;  // the child's age group: 2 (taps) or 5 (drags)
};

class Autoplay {
public:
    using Factory = std::function<std::unique_ptr<AutoplayStrategy>()>;
    // The strategy of a scene, registered beside it; a later registration replaces one.
    static bool RegisterStrategy(const std::string& scene, Factory make);
    static bool HasStrategy(const std::string& scene);

    explicit Autoplay(AutoplayOptions options = {});
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Plays in the current world from its next frame on. Stop (or the destructor) before
    // the world ends.
    void Start();
    void Stop();
    bool running() const { return systemId_ != 0; }

    // ---- for strategies ----
    const AutoplayOptions& options() const { return options_; }
    // The run's clock (seconds).
    double now() const;
    // Where the child would touch a target: a UI element at the centre of its rectangle, a
    // world object at its position through the main camera. Empty without a camera.
    static std::optional<engine::Vector2> ScreenPointOf(const engine::GameObject* target);
    // A world point through the main camera; empty without a camera.
    static std::optional<engine::Vector2> ScreenOfWorld(engine::Vector3 world);
    // Where a child aims at a world object: the middle of what can be touched of it (its
    // collider, else its position), with a small seeded jitter.
    std::optional<engine::Vector2> AimAt(const engine::GameObject* target);
    // Taps near the centre of the target (a small seeded jitter, held about 0.1 s); the
    // point touched, or empty when the target has no screen point.
    std::optional<engine::Vector2> Tap(const engine::GameObject* target);
    void TapAt(engine::Vector2 screen);
    // Presses on `from`, glides to `to` over `seconds` and lets go there.
    bool Drag(const engine::GameObject* from, const engine::GameObject* to, double seconds);
    void DragBetween(engine::Vector2 from, engine::Vector2 to, double seconds);
    // A stroke through screen points without lifting the finger (rubbing).
    void Rub(const std::vector<engine::Vector2>& points, double secondsPerLeg);
    void Pause(double seconds);
    float Range(float min, float max);
    bool Chance(float p);
    // " at (X, Y)" for the log: a screen point in the pixels of input scripts (origin top-left),
    // so a logged tap can be replayed as it stands.
    std::string Where(engine::Vector2 screen) const;
    // Logs what the child does and keeps it in the journal ("12.3 s Map: taps Scene (1)").
    void Note(const std::string& what);
    const std::vector<std::string>& journal() const { return journal_; }
    AutoplayHand& hand() { return hand_; }

private:
    void Frame();
    // True while a full-screen ad owns the screen (the child then only waits or closes it).
    bool WatchAd();
    // How far from the centre a touch of the target may land, in pixels.
    float Spread(const engine::GameObject* target) const;
    engine::Vector2 Jitter(engine::Vector2 p, float spread);

    AutoplayOptions options_;
    engine::Engine* engine_ = nullptr;
    int systemId_ = 0;
    std::mt19937 rng_;
    AutoplayHand hand_;
    int sceneHandle_ = 0;
    std::string sceneName_;
    std::unique_ptr<AutoplayStrategy> strategy_;
    // Ads have their own draws, so the child plays the story the same way with or without them.
    std::mt19937 adRng_;
    bool adOnScreen_ = false;
    double adCloseAt_ = -1;
    std::vector<std::string> journal_;
};

// The magic-point small game of the birthday and the last party: after a short look, touches
// the point that is due (`done` points are touched) if it shows.
void TapDueMagicPoint(Autoplay& child, const std::vector<engine::Ref<engine::GameObject>>& points, int done);

}  // namespace game
