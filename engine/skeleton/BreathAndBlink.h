#pragma once
// Life in a waiting character: a looping breath and a blink now and then, each on a skeleton
// track of its own above the tracks the animator drives.
//
//   {"type": "BreathAndBlink", "breathAnimation": "Breath", "breathTrack": 1,
//    "blinkAnimation": "Blink", "blinkTrack": 2, "blinkInterval": [2.5, 6], "seed": 0}
//
// Each character draws its own blink intervals and breathing pace from a generator of its own
// (seeded from one draw of the world's Random at creation unless `seed` is set), so two
// characters of one rig never blink or breathe in step. A layer gives way to the tracks below
// it: while one of them plays an animation that keys what the layer keys (a state that closes
// the eyes, a crying face), the layer's track is cleared and nothing starts on it, so the state
// has the face to itself. A finished blink clears its track too, so it never holds the eyes
// open over a later state. Stepped in FramePhase::Animation after the animator link and before
// the skeletons advance, on the skeleton's own clock (paused game time pauses it).
#include <random>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {

class BreathAndBlink : public Component {
public:
    Ref<SkeletonAnimation> skeleton;  // null: the first skeleton on this object or below
    std::string breathAnimation = "Breath";
    int breathTrack = 1;
    Vector2 breathSpeed{0.85f, 1.15f};  // range of the breathing pace (time scale)
    std::string blinkAnimation = "Blink";
    int blinkTrack = 2;
    Vector2 blinkInterval{2.5f, 6.0f};  // seconds between blinks, drawn anew each time
    float doubleBlinkChance = 0.2f;     // a second blink right after the first
    int seed = 0;                       // 0: one draw of the world's Random

    bool breathing() const;
    bool blinking() const;
    // Seconds until the next blink may start.
    float nextBlinkIn() const { return untilBlink_; }
    // One step of `dt` seconds of the skeleton's clock.
    void Step(float dt);
    // The module's step each frame: the skeleton's clock from the frame's game or real time.
    void Tick(float gameDt, float realDt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    SkeletonAnimation* Resolve();
    // Whether a track below `track` plays an animation keying a bone or slot `overlay` keys.
    bool Yields(const SkeletonAnimation& s, const SkeletonData::Animation& overlay, int track) const;
    void Prime();
    float Draw(Vector2 range);
    void Release(SkeletonAnimation* s, TrackEntryPtr& entry, int track);

    std::mt19937 rng_;
    unsigned worldSeed_ = 1;
    bool primed_ = false;
    float untilBlink_ = 0;
    bool doubledLast_ = false;
    TrackEntryPtr breath_, blink_;
};

}  // namespace engine
