#pragma once
// Skeletal animation at run time: a pose of a SkeletonData (Skeleton), the animations
// playing on it by track (AnimationState), and the component that steps and draws it
// (SkeletonAnimation, stepped in FramePhase::Animation after the animators).
//
//   auto* hand = finger->GetComponent<SkeletonAnimation>();
//   hand->state.SetAnimation(0, "Tap_Down", false);
//   hand->state.AddAnimation(0, "Tap_Down_Idle", true, 0);   // when Tap_Down ends
//   float tap = hand->skeletonDataAsset->FindAnimation("Tap")->duration;
//
// Tracks: each track plays one entry at a time; a higher track overrides what lower tracks
// key. An entry queued with AddAnimation starts, with delay > 0, once the entry before it has
// played `delay` seconds; with delay <= 0, when that entry completes (a looping one at the end
// of its current loop). On an empty track it starts at once (after `delay` seconds when > 0).
// A non-looping entry holds its last frame until replaced or cleared.
//
// Events per entry (and for all entries on the state): start when it first plays, complete at
// the end of every loop (once for a non-looping entry), end when it is replaced or cleared,
// and the animation's keyed events as they pass. Handlers run after the step that raised them,
// so they may set or clear animations freely.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

// The pose: bones with their local values and world transforms, slots with their attachment
// and colour.
class Skeleton {
public:
    struct Bone {
        const SkeletonData::Bone* data = nullptr;
        int parent = -1;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        // World transform in the object's space: p' = (a·px + b·py + worldX, c·px + d·py + worldY).
        float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
        Vector2 LocalToSkeleton(Vector2 p) const {
            return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY};
        }
    };
    struct Slot {
        const SkeletonData::Slot* data = nullptr;
        const SkeletonData::Region* attachment = nullptr;
        Color color = Color::white();
    };

    explicit Skeleton(std::shared_ptr<SkeletonData> data = nullptr);
    const std::shared_ptr<SkeletonData>& data() const { return data_; }
    std::vector<Bone> bones;
    std::vector<Slot> slots;  // in draw order

    void SetToSetupPose();
    void UpdateWorldTransform();
    Bone* FindBone(const std::string& name);
    Slot* FindSlot(const std::string& name);

private:
    std::shared_ptr<SkeletonData> data_;
};

class AnimationState;

class TrackEntry {
public:
    const std::string& animationName() const;
    const SkeletonData::Animation* animation() const { return animation_; }
    int trackIndex() const { return track_; }
    // Seconds of one pass of the animation.
    float animationEnd() const;
    float duration() const { return animationEnd(); }
    // Whether a non-looping entry reached its end, or a looping one finished a loop.
    bool IsComplete() const { return trackTime >= animationEnd(); }

    bool loop = false;
    float trackTime = 0;  // seconds played (negative while waiting for its delay)
    float timeScale = 1;
    float delay = 0;  // as queued

    Event<TrackEntry*> start, complete, end;
    Event<TrackEntry*, const SkeletonEvent&> event;

private:
    friend class AnimationState;
    std::shared_ptr<SkeletonData> data_;  // keeps animation_ alive
    const SkeletonData::Animation* animation_ = nullptr;
    int track_ = 0;
    bool started_ = false;
    bool ended_ = false;
};
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
public:
    // Reads its data through `source` (the component's field), or owns `data`.
    explicit AnimationState(const std::shared_ptr<SkeletonData>* source);
    explicit AnimationState(std::shared_ptr<SkeletonData> data);

    // Null (with an error in the log) when the animation does not exist.
    TrackEntryPtr SetAnimation(int track, const std::string& name, bool loop);
    TrackEntryPtr AddAnimation(int track, const std::string& name, bool loop, float delay);
    void ClearTrack(int track);
    void ClearTracks();
    TrackEntryPtr GetCurrent(int track) const;
    int TrackCount() const { return static_cast<int>(tracks_.size()); }

    float timeScale = 1;
    Event<TrackEntry*> start, complete, end;
    Event<TrackEntry*, const SkeletonEvent&> event;
    std::string logName = "skeleton";  // for messages

    // Advances every track by dt (× timeScale) and raises the events it passed.
    void Update(float dt);
    // Poses the skeleton: setup pose, then every track in order.
    void Apply(Skeleton& skeleton) const;

private:
    struct Track {
        TrackEntryPtr current;
        std::deque<TrackEntryPtr> queue;
    };
    struct Pending {
        enum Kind { Start, Complete, End, Keyed } kind;
        TrackEntryPtr entry;
        SkeletonEvent keyed;
    };
    const std::shared_ptr<SkeletonData>& data() const { return source_ ? *source_ : own_; }
    TrackEntryPtr NewEntry(int track, const std::string& name, bool loop, const char* what);
    Track* TrackAt(int track, bool create);
    void EndEntry(const TrackEntryPtr& e);
    void Begin(Track& t, TrackEntryPtr e);
    void StepEntry(Track& t, float dt);
    void Drain();

    const std::shared_ptr<SkeletonData>* source_ = nullptr;
    std::shared_ptr<SkeletonData> own_;
    std::vector<Track> tracks_;
    std::vector<Pending> pending_;
    bool draining_ = false;
};

// A quad the skeleton draws: a slot's attachment placed in the world.
struct SkeletonQuad {
    const SkeletonData::Slot* slot = nullptr;
    const SkeletonData::Region* region = nullptr;
    const Sprite* sprite = nullptr;  // null when its sprite could not be loaded
    Matrix4x4 localToWorld;
    Rect local;  // in the attachment's space, centred
    Rect uv{0, 0, 1, 1};
    Color color = Color::white();
};

class SkeletonAnimation : public Renderer, public IColorable {
public:
    SkeletonAnimation();

    std::shared_ptr<SkeletonData> skeletonDataAsset;
    std::string animationName;  // played on track 0 when the component wakes
    bool loop = false;
    float timeScale = 1;
    bool unscaledTime = false;
    Color color = Color::white();

    AnimationState state;
    Skeleton& skeleton();

    // One step: advance the tracks by dt × timeScale, pose the skeleton.
    void Advance(float dt);
    // Slots in draw order with their attachments placed in the world.
    void CollectQuads(std::vector<SkeletonQuad>& out) const;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    Bounds bounds() const override;
    void Render(RenderContext& ctx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureSkeleton() const;
    mutable Skeleton skeleton_;
    mutable bool posed_ = false;
    mutable std::vector<SkeletonQuad> scratch_;
};

}  // namespace engine
