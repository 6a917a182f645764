/*
 * Plays keyed animations on stacked tracks and turns the resulting pose into textured quads. Each
 * frame Advance lets AnimationState::Update move the track times, switch to queued entries and
 * raise events, then Apply rebuilds the pose from the setup pose and computes the bones' world
 * transforms. CollectQuads turns the posed slots into quads for both drawing and bounds. Events
 * are gathered in a pending list while tracks change and are delivered by Drain afterwards, so
 * handlers may change tracks themselves. Entries and skeleton share the same data object, and an
 * entry made from other data is not applied.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/core/Transform.h"

namespace engine {

// ---- Skeleton ------------------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    // Without data the skeleton stays empty, with no bones or slots, and the pose functions then
    // have nothing to loop over.
    if (!data_) return;
    bones.resize(data_->bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        // Bones and slots point into the shared data, which data_ keeps alive; its arrays must not
        // be resized while a skeleton uses them.
        bones[i].data = &data_->bones[i];
        bones[i].parent = data_->bones[i].parent;
    }
    slots.resize(data_->slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].data = &data_->slots[i];
    SetToSetupPose();
    UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
    for (Bone& b : bones) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
    for (Slot& s : slots) {
        s.color = s.data->color;
        // An empty name means that the slot shows nothing in the setup pose.
        s.attachment = s.data->attachment.empty() ? nullptr : s.data->FindRegion(s.data->attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& b : bones) {
        float r = b.rotation * Mathf::Deg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        // The local axes, rotated and scaled: a bone turned by 90 degrees with scaleX 2 has its x
        // axis at (0, 2), so la is 0 and lc is 2.
        float la = cs * b.scaleX, lb = -sn * b.scaleY, lc = sn * b.scaleX, ld = cs * b.scaleY;
        if (b.parent < 0) {
            b.a = la;
            b.b = lb;
            b.c = lc;
            b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        const Bone& p = bones[static_cast<size_t>(b.parent)];  // parents come first
        // Parent matrix times local matrix, so rotation and scale are inherited. One pass is
        // enough only because each parent's world values are already computed when its children
        // are reached.
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
        // The child's position is given in the parent's axes: with the parent at (10, 0) turned by
        // 90 degrees, a child at (5, 0) lands at (10, 5).
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    }
}

// A linear search that returns null for an unknown name. The pointer goes into bones and is lost
// when the skeleton is rebuilt for another data asset.
Skeleton::Bone* Skeleton::FindBone(const std::string& name) {
    for (Bone& b : bones)
        if (b.data->name == name) return &b;
    return nullptr;
}

Skeleton::Slot* Skeleton::FindSlot(const std::string& name) {
    for (Slot& s : slots)
        if (s.data->name == name) return &s;
    return nullptr;
}

// ---- TrackEntry ----------------------------------------------------------------------

const std::string& TrackEntry::animationName() const {
    // Static, so the returned reference stays valid when there is no animation.
    static const std::string none;
    return animation_ ? animation_->name : none;
}

float TrackEntry::animationEnd() const {
    return animation_ ? animation_->duration : 0.0f;
}

// ---- AnimationState ------------------------------------------------------------------

namespace {

// The value(s) of a timeline at time t.
void Sample(const SkeletonData::Timeline& tl, float t, float* out) {
    // Needs at least one key. Values are stored one after another, stride numbers for each key, so
    // key i begins at i * stride.
    const size_t stride = static_cast<size_t>(tl.Stride());
    const size_t n = tl.times.size();
    // upper_bound finds the first key after t, and the key before it is the one in force. With
    // keys at 0, 1 and 2 and t at 1.5, i is 1 and the blend below is 0.5.
    auto it = std::upper_bound(tl.times.begin(), tl.times.end(), t);
    size_t i = it == tl.times.begin() ? 0 : static_cast<size_t>(it - tl.times.begin()) - 1;
    // Before the first key and from the last key on, that key's value is held; a stepped timeline
    // never blends.
    if (it == tl.times.begin() || i + 1 >= n || tl.stepped) {
        for (size_t k = 0; k < stride; ++k)
            out[k] = tl.values[i * stride + k];
        return;
    }
    float t0 = tl.times[i], t1 = tl.times[i + 1];
    float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    for (size_t k = 0; k < stride; ++k) {
        float a = tl.values[i * stride + k], b = tl.values[(i + 1) * stride + k];
        out[k] = a + (b - a) * f;
    }
}

const std::string& AttachmentAt(const SkeletonData::Timeline& tl, float t) {
    // The same key search as in Sample, but names cannot be blended, so the key in force applies
    // until the next. Before the first key its name already counts.
    auto it = std::upper_bound(tl.times.begin(), tl.times.end(), t);
    size_t i = it == tl.times.begin() ? 0 : static_cast<size_t>(it - tl.times.begin()) - 1;
    return tl.names[i];
}

// Bounds the work of one step when a very short loop meets a long time step.
constexpr long long kMaxLoopsPerStep = 1000;

}  // namespace

// Keeps the address of the owner's pointer and not a copy, so the pointer must outlive this state.
AnimationState::AnimationState(const std::shared_ptr<SkeletonData>* source) : source_(source) {}
AnimationState::AnimationState(std::shared_ptr<SkeletonData> data) : own_(std::move(data)) {}

AnimationState::Track* AnimationState::TrackAt(int track, bool create) {
    if (track < 0) return nullptr;
    if (static_cast<size_t>(track) >= tracks_.size()) {
        if (!create) return nullptr;
        // Growing creates the tracks in between as well: using track 3 on an empty state makes
        // tracks 0 to 3.
        tracks_.resize(static_cast<size_t>(track) + 1);
    }
    return &tracks_[static_cast<size_t>(track)];
}

// Checks everything before any track is touched, so a failed call logs an error, returns null and
// leaves the track playing as before.
TrackEntryPtr AnimationState::NewEntry(int track, const std::string& name, bool loop, const char* what) {
    const auto& d = data();
    if (!d) {
        Debug::LogError(logName + ": " + what + "(\"" + name + "\"): no skeleton data");
        return nullptr;
    }
    if (track < 0) {
        Debug::LogError(logName + ": " + what + "(\"" + name + "\"): bad track " + std::to_string(track));
        return nullptr;
    }
    const SkeletonData::Animation* anim = d->FindAnimation(name);
    if (!anim) {
        Debug::LogError(logName + ": " + what + ": no animation \"" + name + "\"");
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    // Keeps the data alive for as long as the entry exists, because animation_ points into it.
    // Apply also uses it to recognise entries made from another skeleton.
    e->data_ = d;
    e->animation_ = anim;
    e->track_ = track;
    e->loop = loop;
    return e;
}

void AnimationState::EndEntry(const TrackEntryPtr& e) {
    // The flag makes sure that an entry ends only once.
    if (!e || e->ended_) return;
    e->ended_ = true;
    pending_.push_back({Pending::End, e, {}});
}

TrackEntryPtr AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    TrackEntryPtr e = NewEntry(track, name, loop, "SetAnimation");
    if (!e) return nullptr;
    Track* t = TrackAt(track, true);
    t->queue.clear();  // queued entries that never played go silently
    EndEntry(t->current);
    t->current = e;
    // Delivered after the new entry is in place, so an end handler already sees it as current. Its
    // own start event comes later, from the first step that brings it to time 0 or beyond.
    Drain();
    return e;
}

TrackEntryPtr AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    TrackEntryPtr e = NewEntry(track, name, loop, "AddAnimation");
    if (!e) return nullptr;
    e->delay = delay;
    Track* t = TrackAt(track, true);
    if (!t->current) {
        // On an empty track the delay becomes a negative start time: 0.5 starts at -0.5 and counts
        // up, and the entry poses nothing before it reaches 0.
        e->trackTime = delay > 0 ? -delay : 0;
        t->current = e;
    } else {
        t->queue.push_back(e);
    }
    return e;
}

void AnimationState::ClearTrack(int track) {
    Track* t = TrackAt(track, false);
    if (!t) return;
    t->queue.clear();
    EndEntry(t->current);
    t->current = nullptr;
    Drain();
}

void AnimationState::ClearTracks() {
    // All tracks are emptied before any handler runs, so an animation that an end handler starts
    // is not cleared by this loop.
    for (Track& t : tracks_) {
        t.queue.clear();
        EndEntry(t.current);
        t.current = nullptr;
    }
    Drain();
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].current;
}

void AnimationState::Begin(Track& t, TrackEntryPtr e) {
    // Expects the new entry to be the front of the queue. It is passed by value, so popping the
    // queue cannot destroy it.
    EndEntry(t.current);
    t.current = std::move(e);
    t.queue.pop_front();
}

void AnimationState::StepEntry(Track& t, float dt) {
    if (!t.current) return;
    TrackEntryPtr keep = t.current;
    TrackEntry& e = *keep;
    const float d = e.animationEnd();
    const float step = dt * e.timeScale;
    const float before = e.trackTime;
    const float after = before + step;
    e.trackTime = after;
    // The delay is counted in scaled time, and no start event is raised until it has passed.
    if (after < 0) return;  // still waiting for its delay

    const bool startsNow = !e.started_;
    if (startsNow) {
        e.started_ = true;
        pending_.push_back({Pending::Start, keep, {}});
    }
    // Keyed events and completions passed in (lo, hi]; a fresh entry includes time 0.
    const float lo = startsNow ? std::min(before, 0.0f) - 1e-6f : before;
    const float hi = after;
    const auto& events = e.animation_->events;
    long long completes = 0;
    if (e.loop && d > 0) {
        // Numbers the passes touched by this step. With a length of 1, a step from 0.8 to 2.1
        // gives first 0, last 2 and two completions.
        long long first = static_cast<long long>(std::floor(std::max(lo, 0.0f) / d));
        long long last = static_cast<long long>(std::floor(hi / d));
        completes = std::min(last - first, kMaxLoopsPerStep);
        for (long long k = first; k <= std::min(last, first + kMaxLoopsPerStep); ++k) {
            for (const SkeletonEvent& ev : events) {
                float at = static_cast<float>(k) * d + ev.time;
                // Event times are shifted to their pass: an event at 0.5 fires at 1.5 in pass 1.
                // The half-open range keeps an event on a step boundary from firing twice.
                if (at > lo && at <= hi) pending_.push_back({Pending::Keyed, keep, ev});
            }
            // Raised inside the loop so that each completion comes after the events of its own
            // pass and before those of the next.
            if (k < last && k - first < completes) pending_.push_back({Pending::Complete, keep, {}});
        }
    } else {
        for (const SkeletonEvent& ev : events)
            if (ev.time > lo && ev.time <= hi && ev.time <= d) pending_.push_back({Pending::Keyed, keep, ev});
        // Fires only on the step that crosses the end, not while the last pose is held. The
        // startsNow case covers an animation of length 0, whose time is never below its length.
        if ((before < d || startsNow) && after >= d) {
            completes = 1;
            pending_.push_back({Pending::Complete, keep, {}});
        }
    }

    // The next queued entry, when its time has come.
    if (t.queue.empty()) return;
    TrackEntryPtr next = t.queue.front();
    // Negative means that the next entry is not due; otherwise it is the time by which this step
    // passed the switch.
    float overshoot = -1;
    // A positive delay counts from the start of the current entry. Otherwise the switch is tied to
    // its end: a loop hands over on a step that completes a pass, and a one-shot of length 1 with
    // a delay of -0.25 hands over at 0.75.
    if (next->delay > 0) {
        if (after >= next->delay) overshoot = after - next->delay;
    } else if (e.loop && d > 0) {
        if (completes > 0) overshoot = std::fmod(after, d) - next->delay;
    } else if (after >= d + next->delay) {
        overshoot = after - (d + next->delay);
    }
    if (overshoot < 0) return;
    // The rest of this step (in real seconds) goes to the next entry; time the previous
    // entry spent held at its end does not.
    float rest = step > 0 ? std::min(overshoot, step) / e.timeScale : 0.0f;
    Begin(t, next);
    next->trackTime = 0;
    // Steps the new entry at once, even by 0, so it starts in this frame. Several short queued
    // entries can pass in one step, and each call removes one from the queue, which limits the
    // depth.
    StepEntry(t, rest);
}

void AnimationState::Update(float dt) {
    const float scaled = dt * timeScale;
    for (size_t i = 0; i < tracks_.size(); ++i)
        StepEntry(tracks_[i], scaled);
    // Delivered after all tracks have moved, so handlers see every track at its new time.
    Drain();
}

void AnimationState::Drain() {
    // A handler that changes a track comes back here and returns at once; what it added is
    // delivered by the outer loop, in order.
    if (draining_) return;
    draining_ = true;
    for (size_t i = 0; i < pending_.size(); ++i) {  // handlers may raise more
        // A copy, because handlers may add to pending_ while this event is delivered. It also
        // keeps the entry alive if its track drops it.
        Pending p = pending_[i];
        TrackEntry* e = p.entry.get();
        switch (p.kind) {
            case Pending::Start:
                // For every kind of event, the entry's own handlers run before those of the whole
                // state.
                e->start.Invoke(e);
                start.Invoke(e);
                break;
            case Pending::Complete:
                e->complete.Invoke(e);
                complete.Invoke(e);
                break;
            case Pending::End:
                e->end.Invoke(e);
                end.Invoke(e);
                break;
            case Pending::Keyed:
                e->event.Invoke(e, p.keyed);
                event.Invoke(e, p.keyed);
                break;
        }
    }
    pending_.clear();
    draining_ = false;
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose makes the result depend only on the current tracks: a bone that
    // is no longer keyed returns to its setup values.
    skeleton.SetToSetupPose();
    // Later tracks overwrite earlier ones, because each timeline sets its value from the setup
    // pose and does not add to what a lower track wrote.
    for (const Track& t : tracks_) {
        const TrackEntry* e = t.current.get();
        // The targets are indices into the entry's own data, so an entry made from another asset
        // could point past these bones or slots.
        if (!e || e->trackTime < 0 || e->data_ != skeleton.data()) continue;
        const SkeletonData::Animation& anim = *e->animation_;
        float d = anim.duration;
        // Folds the track time into the animation: at 4 s with a length of 1.5, a loop shows 1.0
        // and a one-shot holds 1.5. A length of 0 uses time 0, as fmod by 0 gives no number.
        float time = d <= 0 ? 0 : (e->loop ? std::fmod(e->trackTime, d) : std::min(e->trackTime, d));
        for (const SkeletonData::Timeline& tl : anim.timelines) {
            size_t target = static_cast<size_t>(tl.target);
            float v[4];
            switch (tl.type) {
                case SkeletonData::TimelineType::Rotate: {
                    Skeleton::Bone& b = skeleton.bones[target];
                    Sample(tl, time, v);
                    // Keys are offsets from the setup value: 30 degrees in the setup and a key of
                    // 15 give 45.
                    b.rotation = b.data->rotation + v[0];
                    break;
                }
                case SkeletonData::TimelineType::Translate: {
                    Skeleton::Bone& b = skeleton.bones[target];
                    Sample(tl, time, v);
                    b.x = b.data->x + v[0];
                    b.y = b.data->y + v[1];
                    break;
                }
                case SkeletonData::TimelineType::Scale: {
                    Skeleton::Bone& b = skeleton.bones[target];
                    Sample(tl, time, v);
                    // Scale keys multiply the setup scale, so 1 leaves it unchanged.
                    b.scaleX = b.data->scaleX * v[0];
                    b.scaleY = b.data->scaleY * v[1];
                    break;
                }
                case SkeletonData::TimelineType::Attachment: {
                    Skeleton::Slot& s = skeleton.slots[target];
                    const std::string& name = AttachmentAt(tl, time);
                    // An empty name hides the slot.
                    s.attachment = name.empty() ? nullptr : s.data->FindRegion(name);
                    break;
                }
                case SkeletonData::TimelineType::Color: {
                    Sample(tl, time, v);
                    skeleton.slots[target].color = Color(v[0], v[1], v[2], v[3]);
                    break;
                }
            }
        }
    }
    skeleton.UpdateWorldTransform();
}

// ---- SkeletonAnimation ---------------------------------------------------------------

namespace {
// Enabled skeletons in the order they were enabled; slots of disabled ones are nulled during
// a walk and dropped after it.
Static<std::vector<SkeletonAnimation*>> g_skeletons;
}  // namespace

SkeletonAnimation::SkeletonAnimation() : state(&skeletonDataAsset) {}

void SkeletonAnimation::EnsureSkeleton() const {
    // Rebuilds only when another asset has been assigned. Clearing posed_ makes CollectQuads apply
    // the animation state before it reads the new skeleton.
    if (skeleton_.data() == skeletonDataAsset) return;
    skeleton_ = Skeleton(skeletonDataAsset);
    posed_ = false;
}

Skeleton& SkeletonAnimation::skeleton() {
    EnsureSkeleton();
    return skeleton_;
}

void SkeletonAnimation::Awake() {
    // Set before the first SetAnimation, so that its errors name this object.
    state.logName = "SkeletonAnimation on '" + gameObject()->name() + "'";
    EnsureSkeleton();
    if (!animationName.empty() && skeletonDataAsset) state.SetAnimation(0, animationName, loop);
    // Poses the skeleton at once, so it can be drawn correctly before the first Advance. No time
    // passes here, and the start event waits for the first update.
    state.Apply(skeleton_);
    posed_ = true;
}

void SkeletonAnimation::OnEnable() {
    Renderer::OnEnable();
    g_skeletons->push_back(this);
}

void SkeletonAnimation::OnDisable() {
    Renderer::OnDisable();
    auto& list = *g_skeletons;
    std::replace(list.begin(), list.end(), this, static_cast<SkeletonAnimation*>(nullptr));
}

void SkeletonAnimation::Advance(float dt) {
    EnsureSkeleton();
    state.Update(dt * timeScale);
    // Applied after Update has delivered its events, so an animation started by a handler is
    // visible in the same frame.
    state.Apply(skeleton_);
    posed_ = true;
}

void SkeletonAnimation::CollectQuads(std::vector<SkeletonQuad>& out) const {
    out.clear();
    EnsureSkeleton();
    if (!skeleton_.data()) return;
    if (!posed_) {
        state.Apply(skeleton_);
        posed_ = true;
    }
    const Matrix4x4& object = transform()->localToWorldMatrix();
    // Quads are collected in slot order, which Render keeps, so later slots are drawn over earlier
    // ones.
    for (const Skeleton::Slot& slot : skeleton_.slots) {
        const SkeletonData::Region* r = slot.attachment;
        if (!r) continue;
        if (!r->tried) {
            // Marked before loading, so a sprite that fails to load is not requested every frame.
            // The result is stored in the region and shared by all skeletons using the same data.
            r->tried = true;
            if (!r->sprite.empty()) r->loaded = Resources::Load<Sprite>(r->sprite);
        }
        const Sprite* sprite = r->loaded.get();
        // A size given in the region takes precedence over the sprite's own. With neither, the
        // size is 0 and the slot is skipped.
        float w = r->width > 0 ? r->width : (sprite ? sprite->worldSize().x : 0);
        float h = r->height > 0 ? r->height : (sprite ? sprite->worldSize().y : 0);
        w *= r->scaleX;
        h *= r->scaleY;
        if (w == 0 || h == 0) continue;
        const Skeleton::Bone& b = skeleton_.bones[static_cast<size_t>(slot.data->bone)];
        Matrix4x4 bone;
        bone.at(0, 0) = b.a;
        bone.at(0, 1) = b.b;
        bone.at(1, 0) = b.c;
        bone.at(1, 1) = b.d;
        bone.at(0, 3) = b.worldX;
        bone.at(1, 3) = b.worldY;
        Matrix4x4 region = Matrix4x4::TRS({r->x, r->y, 0}, Quaternion::Euler(0, 0, r->rotation), {1, 1, 1});
        SkeletonQuad q;
        q.slot = slot.data;
        q.region = r;
        q.sprite = sprite;
        // Read from right to left: the region's offset in the bone, then the bone in the skeleton,
        // then the object in the world.
        q.localToWorld = object * bone * region;
        // Centred on the region's origin: a size of 2 by 4 starts at (-1, -2).
        q.local = Rect(-w / 2, -h / 2, w, h);
        if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
            float tw = static_cast<float>(sprite->texture->width()),
                  th = static_cast<float>(sprite->texture->height());
            // Texture pixels become shares of the texture: a sprite 64 wide at x 128 in a texture
            // 256 wide gets x 0.5 and width 0.25.
            q.uv = Rect(sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw,
                        sprite->rect.height / th);
        }
        q.color = color * slot.color;
        out.push_back(q);
    }
}

Bounds SkeletonAnimation::bounds() const {
    // Overwrites the same scratch list that Render fills, so its contents do not last beyond
    // either call.
    CollectQuads(scratch_);
    Bounds out;
    out.center = transform()->position();
    if (scratch_.empty()) return out;
    // Starts inverted, so the first corner sets both limits.
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 hi = lo * -1.0f;
    for (const SkeletonQuad& q : scratch_) {
        const Rect& r = q.local;
        // All four corners are transformed, because a rotated quad's extremes can lie at any of
        // them.
        for (Vector3 corner : {Vector3(r.xMin(), r.yMin()), Vector3(r.xMax(), r.yMin()),
                               Vector3(r.xMin(), r.yMax()), Vector3(r.xMax(), r.yMax())}) {
            Vector3 p = q.localToWorld.MultiplyPoint(corner);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
    }
    // Extents are half the size: limits of -1 and 3 give a centre of 1 and an extent of 2.
    out.center = (lo + hi) * 0.5f;
    out.extents = (hi - lo) * 0.5f;
    return out;
}

void SkeletonAnimation::Render(RenderContext& ctx) {
    CollectQuads(scratch_);
    // Quads without a texture are not drawn, though bounds still counts them.
    for (const SkeletonQuad& q : scratch_)
        if (q.sprite && q.sprite->texture)
            ctx.DrawQuad(q.sprite->texture.get(), q.localToWorld, q.local, q.uv, q.color);
}

void RegisterSkeletonAnimation() {
    RegisterComponent<SkeletonAnimation>("SkeletonAnimation", [](FieldTable<SkeletonAnimation>& t) {
        t.Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset)
            .Field("animationName", &SkeletonAnimation::animationName)
            .Field("loop", &SkeletonAnimation::loop)
            .Field("timeScale", &SkeletonAnimation::timeScale)
            .Field("unscaledTime", &SkeletonAnimation::unscaledTime)
            .Field("color", &SkeletonAnimation::color)
            .Field("sortingLayerName",
                   static_cast<std::string SkeletonAnimation::*>(&Renderer::sortingLayerName))
            .Field("sortingOrder", static_cast<int SkeletonAnimation::*>(&Renderer::sortingOrder));
    });
    RegisterEngineModule({
        "skeleton",
        31,
        [](Engine& e) {
            // Order 10 comes after the animator link at 5 and the breath layer at 7, so what they
            // start is advanced and posed in the same frame.
            e.AddSystem(
                FramePhase::Animation,
                [&e] {
                    auto& list = *g_skeletons;
                    // Indexed, because a handler run by Advance may enable another skeleton and so
                    // append to this list.
                    for (size_t i = 0; i < list.size(); ++i) {
                        SkeletonAnimation* s = list[i];
                        if (!s || !s->isActiveAndEnabled()) continue;
                        float dt = s->unscaledTime ? e.time.unscaledDeltaTime : e.time.deltaTime;
                        Guarded([&] { s->Advance(dt); });
                    }
                    std::erase(list, static_cast<SkeletonAnimation*>(nullptr));
                },
                10);
        },
        nullptr,
    });
}

}  // namespace engine
