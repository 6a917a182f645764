/*
 * Plays the game by itself, as a child would, by feeding pointer events to the engine's input.
 * Start adds Frame as a system of the input phase; Frame follows scene changes, waits out ads,
 * taps beside messages and otherwise asks the scene's registered strategy what to do. Strategies
 * call helpers such as Tap, Drag and Rub, which only queue gestures in the AutoplayHand. Feed then
 * turns the queue into press, move and release events over the following frames. Stop lifts the
 * finger and removes the system.
 */
#include "game/autoplay/Autoplay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "engine/ui/Canvas.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/ServiceFade.h"
#include "framework/ui/WarningPanel.h"

namespace game {

using engine::InputEvent;
using engine::Vector2;

// ---- the hand -------------------------------------------------------------------------

void AutoplayHand::Stroke(Vector2 from, Vector2 to, double seconds) {
    queue_.push_back({true, from, to, std::max(0.0, seconds)});
}

void AutoplayHand::Path(const std::vector<Vector2>& points, double seconds) {
    if (points.empty()) return;
    if (points.size() == 1) {
        Stroke(points[0], points[0], seconds);
        return;
    }
    // Each leg takes the full time given. With three points the first leg keeps the finger down at
    // its end and the second is joined to it, so there is one press and one release.
    for (size_t i = 1; i < points.size(); ++i)
        queue_.push_back(
            {true, points[i - 1], points[i], std::max(0.0, seconds), i > 1, i + 1 < points.size()});
}

void AutoplayHand::Pause(double seconds) {
    if (seconds > 0) queue_.push_back({false, {}, {}, seconds});
}

void AutoplayHand::Feed(double now, engine::InputState& input) {
    while (!queue_.empty()) {
        Gesture& g = queue_.front();
        if (startedAt_ < 0) {
            startedAt_ = now;
            // A joined leg starts where the finger is and sends no second press.
            if (g.stroke && g.joined && pressed_) {
                g.from = at_;
            } else if (g.stroke) {
                at_ = g.from;
                pressed_ = true;
                input.Queue(InputEvent(InputEvent::PointerDown, at_));
                // The press has a frame to itself; movement and release wait for a later call.
                return;
            }
        }
        // The clock is a sum of frame times, so "due" allows for its rounding.
        bool due = now - startedAt_ + 1e-9 >= g.seconds;
        if (!g.stroke) {
            if (!due) return;
            queue_.pop_front();
            startedAt_ = -1;
            continue;
        }
        float t = g.seconds > 0 ? static_cast<float>((now - startedAt_) / g.seconds) : 1.0f;
        // SmoothStep eases both ends: after a quarter of the time the finger is 0.156 of the way
        // along, about 31 pixels into a 200-pixel stroke.
        Vector2 p = Vector2::Lerp(g.from, g.to, engine::Mathf::SmoothStep(0, 1, std::min(t, 1.0f)));
        // A tap has equal ends and so sends no move, only the press and the release.
        if (!(p == at_)) {
            at_ = p;
            input.Queue(InputEvent(InputEvent::PointerMove, at_));
        }
        if (!due) return;
        if (g.hold) {
            queue_.pop_front();
            startedAt_ = -1;
            return;
        }
        input.Queue(InputEvent(InputEvent::PointerUp, at_));
        pressed_ = false;
        queue_.pop_front();
        startedAt_ = -1;
        return;
    }
}

// Drops what is queued and ends a press in progress, so the game is not left with a finger held
// down.
void AutoplayHand::Lift(engine::InputState& input) {
    queue_.clear();
    startedAt_ = -1;
    if (pressed_) input.Queue(InputEvent(InputEvent::PointerUp, at_));
    pressed_ = false;
}

// ---- the registry ---------------------------------------------------------------------

namespace {
// A static inside a function is built at first use, so a strategy registered during static
// initialisation finds the map ready whatever the order.
std::map<std::string, Autoplay::Factory>& Strategies() {
    static std::map<std::string, Autoplay::Factory> strategies;
    return strategies;
}

// A switch or its fade is on: the screen is not the child's to touch.
bool Interactive() {
    return !framework::SceneLoaderBase::IsLoadingLevel() && !framework::ServiceFade::IsFadeActive();
}
}  // namespace

bool Autoplay::RegisterStrategy(const std::string& scene, Factory make) {
    Strategies()[scene] = std::move(make);
    return true;
}

bool Autoplay::HasStrategy(const std::string& scene) {
    return Strategies().count(scene) != 0;
}

// ---- the child ------------------------------------------------------------------------

Autoplay::Autoplay(AutoplayOptions options) : options_(options) {}

// The system added by Start holds this object's pointer, so it must be removed before the object
// goes.
Autoplay::~Autoplay() {
    Stop();
}

void Autoplay::Start() {
    Stop();
    engine_ = engine::Engine::Current();
    if (!engine_) {
        engine::Debug::LogError("Autoplay: no world to play in");
        return;
    }
    auto seed = static_cast<std::mt19937::result_type>(engine::Random::Range(0, INT_MAX));
    rng_.seed(seed);
    // The grown-up's draws take nothing from the child's, so the child plays the same with
    // ads and without.
    adRng_.seed(seed ^ 0x5bd1e995u);
    adOnScreen_ = false;
    adCloseAt_ = -1;
    sceneHandle_ = 0;
    sceneName_.clear();
    strategy_.reset();
    journal_.clear();
    systemId_ = engine_->AddSystem(engine::FramePhase::Input, [this] { Frame(); });
    Note("plays as a child of " + std::to_string(options_.age));
}

void Autoplay::Stop() {
    // A world that has ended took its systems along.
    if (systemId_ && engine_ && engine::Engine::Current() == engine_) {
        hand_.Lift(engine_->input);
        engine_->RemoveSystem(systemId_);
    }
    systemId_ = 0;
    engine_ = nullptr;
    strategy_.reset();
}

double Autoplay::now() const {
    return engine_ ? engine_->time.unscaledTime : 0.0;
}

void Autoplay::Frame() {
    engine::Scene active = engine::SceneManager::GetActiveScene();
    if (active.handle() != sceneHandle_) {
        sceneHandle_ = active.handle();
        sceneName_ = active.name();
        // A new scene lifts the finger: what it meant is gone.
        hand_.Lift(engine_->input);
        auto it = Strategies().find(sceneName_);
        strategy_ = it == Strategies().end() ? nullptr : it->second();
        Note(strategy_ ? "enters" : "enters; nothing to play here, watches");
    }
    // Decisions wait for an idle hand, so what a strategy queues is played out before it is asked
    // again.
    if (!WatchAd() && hand_.Idle() && Interactive()) {
        // A service message over the scene (an update offer, a question): the child taps
        // beside it, which puts aside whatever may be put aside, and plays on.
        framework::WarningPanel* message = framework::WarningPanel::current();
        // A panel that is closing and the empty fallback are passed over, since there is nothing
        // to put aside.
        if (message && !message->disposed && !message->is_empty_prefab) {
            // On a 1920 by 1080 screen this is (76.8, 54), near the lower left corner.
            TapAt({engine_->screen.width * 0.04f, engine_->screen.height * 0.05f});
            Note("taps beside a message");
            // Without the pause, a message that will not close would be tapped again as soon as
            // the hand is idle.
            Pause(1.0);
        } else if (strategy_) {
            strategy_->Update(*this);
        }
    }
    // Feeding goes on while an ad or a fade holds the strategy back, so a queued gesture still
    // reaches its release.
    hand_.Feed(now(), engine_->input);
}

bool Autoplay::WatchAd() {
    engine::GameObject* closeBox = engine::GameObject::Find("AdCloseBox");
    if (!closeBox) {
        adOnScreen_ = false;
        return false;
    }
    // The draw is made once while an ad stays up: about three in ten get a closing time 1.5 to 4
    // seconds ahead, and the others keep -1 and are waited out.
    if (!adOnScreen_) {
        adOnScreen_ = true;
        hand_.Lift(engine_->input);
        bool grownUp = std::uniform_real_distribution<float>(0, 1)(adRng_) < 0.3f;
        adCloseAt_ = grownUp ? now() + std::uniform_real_distribution<double>(1.5, 4.0)(adRng_) : -1;
        Note(grownUp ? "an ad: a grown-up will close it" : "an ad: waits for it to end");
    }
    if (adCloseAt_ >= 0 && now() >= adCloseAt_ && hand_.Idle()) {
        adCloseAt_ = -1;
        if (auto p = ScreenPointOf(closeBox)) {
            TapAt(*p);
            Note("a grown-up taps the ad's close box");
        }
    }
    return true;
}

std::optional<Vector2> Autoplay::ScreenPointOf(const engine::GameObject* target) {
    if (!target) return std::nullopt;
    if (engine::RectTransform* rt = target->rectTransform()) {
        // The corners of a screen canvas's rectangles are screen pixels. Layouts are brought
        // up to date when drawn, and a headless run may not have drawn for a while.
        engine::ui::Canvas::ForceUpdateCanvases();
        engine::Vector3 c[4];
        rt->GetWorldCorners(c);
        // Opposite corners give the middle whatever the pivot: (100, 200) and (300, 260) give
        // (200, 230).
        return Vector2{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vector3 p = cam->WorldToScreenPoint(target->transform()->position());
    return Vector2{p.x, p.y};
}

std::optional<Vector2> Autoplay::ScreenOfWorld(engine::Vector3 world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vector3 p = cam->WorldToScreenPoint(world);
    return Vector2{p.x, p.y};
}

std::optional<Vector2> Autoplay::AimAt(const engine::GameObject* target) {
    if (!target) return std::nullopt;
    engine::Vector3 at = target->transform()->position();
    // The collider's centre is preferred, as an object's position may lie away from the part that
    // can be touched.
    if (auto* c = target->GetComponent<engine::Collider2D>()) at = c->bounds().center;
    auto p = ScreenOfWorld(at);
    if (!p) return std::nullopt;
    constexpr float kSpread = 6.0f;
    return Vector2{p->x + Range(-kSpread, kSpread), p->y + Range(-kSpread, kSpread)};
}

// target must not be null; Tap and Drag make sure of it through ScreenPointOf. A 300 by 80 button
// gives 8 pixels each way.
float Autoplay::Spread(const engine::GameObject* target) const {
    if (engine::RectTransform* rt = target->rectTransform()) {
        engine::Vector3 c[4];
        rt->GetWorldCorners(c);
        return 0.1f * std::min(std::abs(c[2].x - c[0].x), std::abs(c[2].y - c[0].y));
    }
    // World objects: a small share of the screen, well inside a marker or a character.
    return engine_ ? 0.01f * static_cast<float>(engine_->screen.height) : 0.0f;
}

Vector2 Autoplay::Jitter(Vector2 p, float spread) {
    return {p.x + Range(-spread, spread), p.y + Range(-spread, spread)};
}

std::optional<Vector2> Autoplay::Tap(const engine::GameObject* target) {
    auto p = ScreenPointOf(target);
    if (!p) return std::nullopt;
    Vector2 at = Jitter(*p, Spread(target));
    TapAt(at);
    return at;
}

void Autoplay::TapAt(Vector2 screen) {
    hand_.Stroke(screen, screen, Range(0.08f, 0.14f));
}

bool Autoplay::Drag(const engine::GameObject* from, const engine::GameObject* to, double seconds) {
    auto a = ScreenPointOf(from), b = ScreenPointOf(to);
    // Nothing is queued unless both ends have a screen point, so false means the hand was left as
    // it was.
    if (!a || !b) return false;
    DragBetween(Jitter(*a, Spread(from)), Jitter(*b, Spread(to)), seconds);
    return true;
}

void Autoplay::DragBetween(Vector2 from, Vector2 to, double seconds) {
    hand_.Stroke(from, to, seconds);
}

void Autoplay::Rub(const std::vector<Vector2>& points, double secondsPerLeg) {
    hand_.Path(points, secondsPerLeg);
}

void Autoplay::Pause(double seconds) {
    hand_.Pause(seconds);
}

float Autoplay::Range(float min, float max) {
    // Equal or swapped limits give min and use up no random number.
    if (min >= max) return min;
    return std::uniform_real_distribution<float>(min, max)(rng_);
}

bool Autoplay::Chance(float p) {
    return Range(0.0f, 1.0f) < p;
}

std::string Autoplay::Where(Vector2 screen) const {
    const float height = engine_ ? static_cast<float>(engine_->screen.height) : 0.0f;
    char s[48];
    // The note counts y from the top, the pointer from the bottom: on a screen 1080 high, a y of
    // 54 is written as 1026.
    std::snprintf(s, sizeof s, " at (%.0f, %.0f)", screen.x, height - screen.y);
    return s;
}

void Autoplay::Note(const std::string& what) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.1f s", now());
    std::string line = std::string(clock) + (sceneName_.empty() ? "" : " " + sceneName_) + ": " + what;
    journal_.push_back(line);
    engine::Debug::Log("Autoplay ► " + line);
}

void TapDueMagicPoint(Autoplay& child, const std::vector<engine::Ref<engine::GameObject>>& points, int done) {
    // done is the count already finished and so also the index of the next point: with 2 of 5
    // done, points[2] is due, and with 5 done nothing is left.
    if (done < 0 || done >= static_cast<int>(points.size())) return;
    engine::GameObject* due = points[static_cast<size_t>(done)].get();
    // A point that is not active yet queues nothing, so the hand stays idle and a later frame can
    // ask again.
    if (!due || !due->activeInHierarchy()) return;
    auto p = child.AimAt(due);
    if (!p) return;
    child.Pause(child.Range(0.3f, 0.8f));
    child.TapAt(*p);
    child.Note("taps " + due->name() + child.Where(*p));
    child.Pause(0.3);
}

}  // namespace game
