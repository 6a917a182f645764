/*
 * Layers a looping breath and timed blinks over whatever the lower skeleton tracks play. Each
 * frame Tick converts frame time to the skeleton's clock and Step decides, for each layer, whether
 * to start it, leave it running or clear it. Both layers remember the entry they started and
 * compare it with the track's current one, so an animation put on the track by other code is
 * recognised as foreign and not cleared. The random generator is seeded on the first Step that
 * finds skeleton data, from the seed field or from the number drawn in Awake.
 */
#include "engine/skeleton/BreathAndBlink.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"

namespace engine {

namespace {
Static<std::vector<BreathAndBlink*>> g_layers;

using Type = SkeletonData::TimelineType;

// A timeline's target is an index into the slots for these two types and into the bones for the
// others, so equal numbers alone do not mean the same thing: bone 3 and slot 3 must not clash.
bool KeysSlot(Type t) {
    return t == Type::Attachment || t == Type::Color;
}

// Two timelines key the same thing: the same bone, or the same slot.
bool SameTarget(const SkeletonData::Timeline& a, const SkeletonData::Timeline& b) {
    return a.target == b.target && KeysSlot(a.type) == KeysSlot(b.type);
}
}  // namespace

bool BreathAndBlink::breathing() const {
    return breath_ && skeleton && skeleton->state.GetCurrent(breathTrack) == breath_;
}

bool BreathAndBlink::blinking() const {
    // A finished one-shot stays current on its track, so IsComplete is needed to tell a blink in
    // progress from one held at its end.
    return blink_ && skeleton && skeleton->state.GetCurrent(blinkTrack) == blink_ && !blink_->IsComplete();
}

SkeletonAnimation* BreathAndBlink::Resolve() {
    if (!skeleton) skeleton = GetComponentInChildren<SkeletonAnimation>(true);
    return skeleton.get();
}

float BreathAndBlink::Draw(Vector2 range) {
    float lo = std::min(range.x, range.y), hi = std::max(range.x, range.y);
    // The distribution excludes its upper bound, so nextafter moves it one float up. That lets hi
    // itself be drawn and keeps the range non-empty when both ends are equal. The ends may be
    // given in either order.
    return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.0f))(rng_);
}

bool BreathAndBlink::Yields(const SkeletonAnimation& s, const SkeletonData::Animation& overlay,
                            int track) const {
    for (int t = 0; t < track; ++t) {
        TrackEntryPtr e = s.state.GetCurrent(t);
        // An entry with a negative time is still waiting for its delay and poses nothing yet, so
        // it does not claim its targets.
        if (!e || !e->animation() || e->trackTime < 0) continue;
        for (const auto& below : e->animation()->timelines)
            for (const auto& mine : overlay.timelines)
                if (SameTarget(below, mine)) return true;
    }
    return false;
}

void BreathAndBlink::Release(SkeletonAnimation* s, TrackEntryPtr& entry, int track) {
    // The track is cleared only while it still plays this entry; the reference is dropped in
    // either case.
    if (s && entry && s->state.GetCurrent(track) == entry) s->state.ClearTrack(track);
    entry.reset();
}

void BreathAndBlink::Step(float dt) {
    SkeletonAnimation* s = Resolve();
    if (!s || !s->skeletonDataAsset) return;
    const SkeletonData& data = *s->skeletonDataAsset;
    if (!primed_) Prime();

    if (const SkeletonData::Animation* a =
            breathAnimation.empty() ? nullptr : data.FindAnimation(breathAnimation)) {
        bool mine = breath_ && s->state.GetCurrent(breathTrack) == breath_;
        if (Yields(*s, *a, breathTrack)) {
            // Once released, the breath is started afresh, with a new pace and phase, on the first
            // step that no longer yields.
            if (mine) Release(s, breath_, breathTrack);
        } else if (!mine) {
            breath_ = s->state.SetAnimation(breathTrack, breathAnimation, true);
            if (breath_) {
                breath_->timeScale = Draw(breathSpeed);
                breath_->trackTime = Draw({0, 1}) * a->duration;  // each at its own point of the breath
            }
        }
    }

    const SkeletonData::Animation* a = blinkAnimation.empty() ? nullptr : data.FindAnimation(blinkAnimation);
    if (!a) return;
    // Drops a blink that has finished or been replaced, which also lets the next one start, since
    // a held blink_ blocks it below.
    if (blink_ && (s->state.GetCurrent(blinkTrack) != blink_ || blink_->IsComplete()))
        Release(s, blink_, blinkTrack);
    if (Yields(*s, *a, blinkTrack)) {
        // The state owns the eyes; the time left waits until they are free again.
        Release(s, blink_, blinkTrack);
        return;
    }
    // The countdown runs on during a blink, so intervals are measured from one blink's start to
    // the next one's.
    untilBlink_ -= dt;
    if (untilBlink_ > 0 || blink_) return;
    blink_ = s->state.SetAnimation(blinkTrack, blinkAnimation, false);
    // After a doubled blink the chance is not drawn, so three quick blinks never follow each
    // other. A repeat waits for the blink's length plus a short gap: a 0.2 s blink repeats 0.28 to
    // 0.36 s after its start.
    bool again = !doubledLast_ && Draw({0, 1}) < doubleBlinkChance;
    doubledLast_ = again;
    untilBlink_ = again ? a->duration + Draw({0.08f, 0.16f}) : Draw(blinkInterval);
}

void BreathAndBlink::Tick(float gameDt, float realDt) {
    SkeletonAnimation* s = Resolve();
    if (!s) return;
    // The same factors that Advance and Update apply to the tracks, so the blink countdown slows
    // and pauses together with the skeleton.
    Step((s->unscaledTime ? realDt : gameDt) * s->timeScale * s->state.timeScale);
}

void BreathAndBlink::Awake() {
    // The world's draw is made when the character is created, so its place in the world's
    // sequence does not depend on when the first frame comes.
    worldSeed_ = static_cast<unsigned>(Random::Range(1, 0x7fffffff));
}

void BreathAndBlink::Prime() {
    primed_ = true;
    rng_.seed(seed != 0 ? static_cast<unsigned>(seed) : worldSeed_);
    // The first blink comes sooner than a full interval, so a scene does not start with a
    // long stare.
    untilBlink_ = Draw({blinkInterval.x * 0.3f, blinkInterval.y});
}

void BreathAndBlink::OnEnable() {
    g_layers->push_back(this);
}

void BreathAndBlink::OnDisable() {
    auto& list = *g_layers;
    // Nulling keeps the indices of a walk in progress valid; the system drops the empty slots
    // after its loop.
    std::replace(list.begin(), list.end(), this, static_cast<BreathAndBlink*>(nullptr));
    // Uses the reference as it is, without searching for a skeleton just to clear tracks on it.
    SkeletonAnimation* s = skeleton.get();
    Release(s, breath_, breathTrack);
    Release(s, blink_, blinkTrack);
}

void RegisterBreathAndBlink() {
    RegisterComponent<BreathAndBlink>("BreathAndBlink", [](FieldTable<BreathAndBlink>& t) {
        t.Field("skeleton", &BreathAndBlink::skeleton)
            .Field("breathAnimation", &BreathAndBlink::breathAnimation)
            .Field("breathTrack", &BreathAndBlink::breathTrack)
            .Field("breathSpeed", &BreathAndBlink::breathSpeed)
            .Field("blinkAnimation", &BreathAndBlink::blinkAnimation)
            .Field("blinkTrack", &BreathAndBlink::blinkTrack)
            .Field("blinkInterval", &BreathAndBlink::blinkInterval)
            .Field("doubleBlinkChance", &BreathAndBlink::doubleBlinkChance)
            .Field("seed", &BreathAndBlink::seed);
    });
    RegisterEngineModule({
        "breath-and-blink",
        33,
        [](Engine& e) {
            // After the animator link (order 5) has set the state's track, before the
            // skeletons advance (order 10).
            e.AddSystem(
                FramePhase::Animation,
                [&e] {
                    auto& list = *g_layers;
                    for (size_t i = 0; i < list.size(); ++i) {
                        BreathAndBlink* l = list[i];
                        if (!l || !l->isActiveAndEnabled()) continue;
                        Guarded([&] { l->Tick(e.time.deltaTime, e.time.unscaledDeltaTime); });
                    }
                    std::erase(list, static_cast<BreathAndBlink*>(nullptr));
                },
                7);
        },
        nullptr,
    });
}

}  // namespace engine
