/*
 * Plays the states of an animator controller on an object and its children. Enabled animators sit
 * in a shared list that the animation system walks in its frame phase. For each, every layer moves
 * its clock, takes at most one transition and writes the resulting state's clip to the object.
 * Parameters set by game code are stored per animator and read by transition conditions; triggers
 * are cleared when a transition uses them. Runtime state and clip bindings belong to one
 * controller, so entry points that need them first call EnsureState, which rebuilds them when the
 * controller has changed.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/core/Transform.h"

namespace engine {

// This specialisation has to stand before any code that instantiates EnumNames for the type.
template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::pair<AnimatorUpdateMode, std::string_view>, 2> values{
        {{AnimatorUpdateMode::Normal, "Normal"}, {AnimatorUpdateMode::UnscaledTime, "UnscaledTime"}}};
};

namespace {

// Enabled animators in the order they were enabled; slots of disabled ones are nulled during
// a walk and dropped after it.
Static<std::vector<Animator*>> g_animators;

// "position.x" → group 0 axis 0; -1 when not a transform property.
std::pair<int, int> TransformChannel(const std::string& property) {
    // Just one character may follow the last dot: in "position.x" the dot is at 8 and 8 + 2 is the
    // size, 10. Names such as "color.r" pass that test but fail on the axis, and so go to the
    // property registry.
    auto dot = property.rfind('.');
    if (dot == std::string::npos || dot + 2 != property.size()) return {-1, -1};
    char axisName = property[dot + 1];
    int axis = axisName == 'x' ? 0 : axisName == 'y' ? 1 : axisName == 'z' ? 2 : -1;
    if (axis < 0) return {-1, -1};
    std::string base = property.substr(0, dot);
    if (base == "position" || base == "localPosition") return {0, axis};
    if (base == "rotation" || base == "localRotation" || base == "eulerAngles" || base == "localEulerAngles")
        return {1, axis};
    if (base == "scale" || base == "localScale") return {2, axis};
    return {-1, -1};
}

const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

void Animator::OnEnable() {
    g_animators->push_back(this);
}

// The slot is nulled, not erased. Erasing during the walk would move the next animator into the
// current index and skip it for that frame.
void Animator::OnDisable() {
    auto& list = *g_animators;
    std::replace(list.begin(), list.end(), this, static_cast<Animator*>(nullptr));
}

// State is rebuilt at once; setting the controller already in use changes nothing and does not
// restart it.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    EnsureState();
}

bool Animator::Ready() const {
    return controller && !controller->layers.empty();
}

// stateFor_ remembers which controller the runtime state was built for. The comparison also
// catches a controller assigned directly to the public field. After a change, parameters return to
// their defaults, each layer to its default state, and old bindings go, since they point into the
// old controller's clips.
void Animator::EnsureState() {
    if (controller == stateFor_) return;
    stateFor_ = controller;
    bindings_.clear();
    params_.clear();
    layers_.clear();
    if (!controller) return;
    for (const AnimatorParameter& p : controller->parameters) {
        Param v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // Triggers start unset whatever default the controller gives.
        v.b = p.type == AnimatorParameterType::Trigger ? false : p.defaultBool;
        params_.push_back(v);
    }
    // params_ and layers_ run parallel to the controller's own lists, so one index serves both.
    layers_.resize(controller->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i].state = controller->layers[i].defaultState;
}

// insert reports whether the key was new, so a problem met each frame is logged once per animator.
// Only the key counts: a different message under a used key stays silent.
void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    if (!warned_.insert(key).second) return;
    Debug::LogWarning("Animator on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                      "': " + message);
}

// Looks the name up in the controller and returns the value at the same index in params_. A miss
// gives null and one warning, which makes setters do nothing and getters return false or 0.
const Animator::Param* Animator::FindParam(const std::string& name, AnimatorParameterType type,
                                           const char* what) const {
    if (!controller) {
        WarnOnce("controller", "no controller");
        return nullptr;
    }
    int i = controller->FindParameter(name);
    // The size check covers params_ not matching the controller's list.
    if (i < 0 || static_cast<size_t>(i) >= params_.size()) {
        WarnOnce("param:" + name, "no parameter \"" + name + "\"");
        return nullptr;
    }
    const Param& p = params_[static_cast<size_t>(i)];
    bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    bool pBoolish = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
    // Bool access also works on a trigger, so GetBool can tell whether one is pending. Trigger
    // access to a plain bool is refused, because TakeTransition would not reset it.
    if (p.type != type && !(boolish && pBoolish && type == AnimatorParameterType::Bool)) {
        WarnOnce("type:" + name,
                 std::string(what) + ": parameter \"" + name + "\" is a " + ParameterTypeName(p.type));
        return nullptr;
    }
    return &p;
}

// Brings the state up to date, then shares the const lookup. The const_cast is sound because this
// object is not const here.
Animator::Param* Animator::FindParam(const std::string& name, AnimatorParameterType type, const char* what) {
    EnsureState();
    return const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(name, type, what));
}

void Animator::SetBool(const std::string& name, bool v) {
    if (Param* p = FindParam(name, AnimatorParameterType::Bool, "SetBool")) p->b = v;
}
void Animator::SetInteger(const std::string& name, int v) {
    if (Param* p = FindParam(name, AnimatorParameterType::Int, "SetInteger")) p->i = v;
}
void Animator::SetFloat(const std::string& name, float v) {
    if (Param* p = FindParam(name, AnimatorParameterType::Float, "SetFloat")) p->f = v;
}
void Animator::SetTrigger(const std::string& name) {
    // Only stores the flag. It stays set until a transition that tests it is taken, or until
    // ResetTrigger.
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger, "ResetTrigger")) p->b = false;
}
bool Animator::GetBool(const std::string& name) const {
    // A const getter may still be the first call after the controller field was assigned, so it
    // rebuilds the state too; without that it would read the previous controller's values.
    if (controller != stateFor_) const_cast<Animator*>(this)->EnsureState();
    const Param* p = FindParam(name, AnimatorParameterType::Bool, "GetBool");
    return p && p->b;
}
int Animator::GetInteger(const std::string& name) const {
    if (controller != stateFor_) const_cast<Animator*>(this)->EnsureState();
    const Param* p = FindParam(name, AnimatorParameterType::Int, "GetInteger");
    return p ? p->i : 0;
}
float Animator::GetFloat(const std::string& name) const {
    if (controller != stateFor_) const_cast<Animator*>(this)->EnsureState();
    const Param* p = FindParam(name, AnimatorParameterType::Float, "GetFloat");
    return p ? p->f : 0.0f;
}
// Asks the controller and not params_, so it needs no rebuilt state and gives no warning.
bool Animator::HasParameter(const std::string& name) const {
    return controller && controller->FindParameter(name) >= 0;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    return controller && layer >= 0 && static_cast<size_t>(layer) < controller->layers.size() &&
           controller->layers[static_cast<size_t>(layer)].FindState(stateName) >= 0;
}

// Jumps without testing conditions and leaves parameters and triggers alone. Nothing is written to
// the object until the next Advance. Playing the current state again moves its clock, so with time
// 0 it restarts.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    EnsureState();
    if (!Ready()) {
        WarnOnce("controller", "Play(\"" + stateName + "\"): no controller");
        return;
    }
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) {
        WarnOnce("layer:" + std::to_string(layer),
                 "Play(\"" + stateName + "\"): no layer " + std::to_string(layer));
        return;
    }
    const AnimatorLayer& l = controller->layers[static_cast<size_t>(layer)];
    int s = l.FindState(stateName);
    if (s < 0) {
        WarnOnce("state:" + stateName, "no state \"" + stateName + "\" on layer " + std::to_string(layer));
        return;
    }
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    ls.state = s;
    // The clock is kept in the state's own seconds: 0.5 on a state of length 2 starts at 1.
    ls.time = normalizedTime * l.states[static_cast<size_t>(s)].length();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!Ready() || layer < 0 || static_cast<size_t>(layer) >= controller->layers.size()) return info;
    const AnimatorLayer& l = controller->layers[static_cast<size_t>(layer)];
    // Until the state has been built for this controller, the answer is the default state at time
    // 0, which is where EnsureState will start. An invalid layer or state gives an info with its
    // default values.
    int s = l.defaultState;
    float time = 0;
    if (controller == stateFor_ && static_cast<size_t>(layer) < layers_.size()) {
        s = layers_[static_cast<size_t>(layer)].state;
        time = layers_[static_cast<size_t>(layer)].time;
    }
    if (s < 0 || static_cast<size_t>(s) >= l.states.size()) return info;
    const AnimatorState& st = l.states[static_cast<size_t>(s)];
    info.name = st.name;
    info.layerName = l.name;
    info.length = st.length();
    // The clock is not wrapped, so this passes 1 on a looping state: 2.25 means a quarter into the
    // third loop.
    info.normalizedTime = time / info.length;
    info.speed = st.speed;
    info.loop = st.loops();
    return info;
}

// All conditions must hold, and an empty list holds, so a transition can depend on its exit time
// alone. A condition on a parameter index out of range blocks its transition.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameter < 0 || static_cast<size_t>(c.parameter) >= params_.size()) return false;
        const Param& p = params_[static_cast<size_t>(c.parameter)];
        // Ints and flags are turned into floats so that most modes need one comparison.
        float value = p.type == AnimatorParameterType::Float ? p.f
                      : p.type == AnimatorParameterType::Int ? static_cast<float>(p.i)
                                                             : (p.b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = value != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = value == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // An int is compared as an int with the rounded threshold: 2.4 matches the value
                // 2. Comparing as floats would confuse large ints, which a float cannot all hold
                // exactly.
                ok = p.type == AnimatorParameterType::Int ? p.i == static_cast<int>(std::lround(c.threshold))
                                                          : value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p.type == AnimatorParameterType::Int ? p.i != static_cast<int>(std::lround(c.threshold))
                                                          : value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Call only after ConditionsHold has accepted the transition, since that is what checked the
// parameter indexes used here.
void Animator::TakeTransition(LayerState& ls, const AnimatorLayer& layer, const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        Param& p = params_[static_cast<size_t>(c.parameter)];
        // Parameters are shared by the layers, so a trigger used by one layer is already gone for
        // the layers stepped after it.
        if (p.type == AnimatorParameterType::Trigger) p.b = false;
    }
    ls.state = t.to;
    // The offset is a fraction of the target state's length. Time left over from this step is not
    // carried into the new state.
    ls.time = t.offset * layer.states[static_cast<size_t>(t.to)].length();
}

void Animator::StepLayer(size_t index, float dt) {
    const AnimatorLayer& layer = controller->layers[index];
    LayerState& ls = layers_[index];
    // A state index that does not fit the layer falls back to the default state, which must itself
    // be a valid index because it is used below unchecked.
    if (ls.state < 0 || static_cast<size_t>(ls.state) >= layer.states.size()) {
        ls.state = layer.defaultState;
        ls.time = 0;
    }
    const AnimatorState& s = layer.states[static_cast<size_t>(ls.state)];
    const float length = s.length();
    // Both ends of the step are kept as fractions of the length, so a crossing can be detected
    // even if the step jumps past the exit time.
    const float before = ls.time / length;
    ls.time += dt * speed * s.speed;
    const float now = ls.time / length;

    // Exit times: on a looping state below 1 they are reached once per loop; otherwise the
    // transition may fire from that time on.
    auto exitReached = [&](const AnimatorTransition& t) {
        if (!t.hasExitTime) return true;
        // Each loop adds one to the floor. With exit time 0.75, a step from 0.7 to 0.8 goes from
        // floor(-0.05) = -1 to floor(0.05) = 0 and fires; from 0.8 to 1.2 both are 0 and it does
        // not. This needs the unwrapped clock.
        if (s.loops() && t.exitTime < 1)
            return std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
        return now >= t.exitTime;
    };
    const AnimatorTransition* take = nullptr;
    // Any-state transitions are tried before the state's own, and within each list the first match
    // wins, so list order is priority.
    for (const AnimatorTransition& t : layer.anyState) {
        // Without this check, a condition that stays true would restart the state on each step.
        if (t.to == ls.state && !t.canTransitionToSelf) continue;
        if (exitReached(t) && ConditionsHold(t)) {
            take = &t;
            break;
        }
    }
    if (!take)
        for (const AnimatorTransition& t : s.transitions)
            if (exitReached(t) && ConditionsHold(t)) {
                take = &t;
                break;
            }
    if (take) {
        TakeTransition(ls, layer, *take);
    } else if (!s.loops() && s.transitions.empty() && now >= 1 && ls.state != layer.defaultState) {
        // A one-shot state with nowhere to go ends by itself.
        ls.state = layer.defaultState;
        ls.time = 0;
    }
    // Written after the choice above, so a new state shows in the same step. A one-shot default
    // state is left running, and SampleTime holds a non-looping clip at its end.
    Write(layer.states[static_cast<size_t>(ls.state)], ls.time);
}

// Layers are stepped in order and written without blending, so where two key the same property the
// later layer wins.
void Animator::Advance(float dt) {
    EnsureState();
    if (!Ready()) return;
    for (size_t i = 0; i < layers_.size(); ++i)
        StepLayer(i, dt);
}

// Bindings are made again at the next write, so children or components added since are found.
// States, clocks and parameters are kept.
void Animator::Rebind() {
    bindings_.clear();
}

// Resolves a clip's curves to setters once and keeps the result under the clip's address. The
// entries point at the clip's curves, so that vector must not change while it is bound. A curve
// that finds no target is left out with a warning and not tried again until Rebind or a new
// controller.
Animator::ClipBinding& Animator::Bind(const AnimationClip& clip) {
    auto found = bindings_.find(&clip);
    if (found != bindings_.end()) return found->second;
    ClipBinding& b = bindings_[&clip];
    for (const AnimationClip::Curve& c : clip.curves) {
        GameObject* target = gameObject();
        if (!c.path.empty()) {
            Transform* t = transform()->Find(c.path);
            if (!t) {
                WarnOnce("path:" + c.path, "the clip animates \"" + c.path + "\", which is not a child");
                continue;
            }
            target = t->gameObject();
        }
        auto [group, axis] = TransformChannel(c.property);
        if (group >= 0) {
            if (c.objectValued) {
                WarnOnce("prop:" + c.property, "\"" + c.property + "\" needs number keys");
                continue;
            }
            Transform* t = target->transform();
            // Curves for the same transform share one entry, so its axes are written together with
            // one call per group.
            auto it = std::find_if(b.transforms.begin(), b.transforms.end(),
                                   [t](const TransformTarget& x) { return x.transform.Raw() == t; });
            if (it == b.transforms.end()) {
                b.transforms.push_back({});
                it = b.transforms.end() - 1;
                it->transform = t;
                // Starting angles are taken once here, for the rotation axes the clip does not
                // key.
                it->euler = t->localEulerAngles();
            }
            it->channel[group][axis] = &c;
            continue;
        }
        const std::vector<AnimatedProperty>* props = AnimatedProperties::Find(c.property);
        if (!props) {
            WarnOnce("prop:" + c.property, "unknown property \"" + c.property + "\"");
            continue;
        }
        bool bound = false;
        // The first registration that returns a setter takes the curve; those of the other value
        // kind are skipped.
        for (const AnimatedProperty& p : *props) {
            if (c.objectValued && p.bindObject) {
                if (auto set = p.bindObject(target)) {
                    b.objects.push_back({std::move(set), &c, p.resourceType});
                    bound = true;
                    break;
                }
            } else if (!c.objectValued && p.bindFloat) {
                if (auto set = p.bindFloat(target)) {
                    b.floats.push_back({std::move(set), &c});
                    bound = true;
                    break;
                }
            }
        }
        if (!bound)
            WarnOnce("bind:" + c.path + ":" + c.property,
                     "'" + target->name() + "' has nothing to take \"" + c.property + "\"");
    }
    return b;
}

void Animator::Write(const AnimatorState& s, float time) {
    if (!s.clip) return;
    ClipBinding& b = Bind(*s.clip);
    const float t = s.clip->SampleTime(time);
    for (TransformTarget& tt : b.transforms) {
        Transform* tr = tt.transform.get();
        if (!tr) continue;
        auto keyed = [&](int g) { return tt.channel[g][0] || tt.channel[g][1] || tt.channel[g][2]; };
        if (keyed(0)) {
            // Starting from the current position leaves unkeyed axes to whoever else moves them.
            Vector3 p = tr->localPosition();
            for (int a = 0; a < 3; ++a)
                if (tt.channel[0][a]) p[a] = tt.channel[0][a]->Evaluate(t);
            tr->SetLocalPosition(p);
        }
        // Angles come from the stored euler, not from the transform: reading them back from a
        // quaternion can return another, equivalent set and make the unkeyed axes jump. Changes
        // made elsewhere to an unkeyed axis are therefore overwritten.
        if (keyed(1)) {
            for (int a = 0; a < 3; ++a)
                if (tt.channel[1][a]) tt.euler[a] = tt.channel[1][a]->Evaluate(t);
            tr->SetLocalRotation(Quaternion::Euler(tt.euler));
        }
        if (keyed(2)) {
            Vector3 sc = tr->localScale();
            for (int a = 0; a < 3; ++a)
                if (tt.channel[2][a]) sc[a] = tt.channel[2][a]->Evaluate(t);
            tr->SetLocalScale(sc);
        }
    }
    for (FloatTarget& f : b.floats)
        f.set(f.curve->Evaluate(t));
    for (ObjectTarget& o : b.objects) {
        const AnimationClip::Key* k = o.curve->KeyAt(t);
        if (!k) continue;
        if (!k->loaded) {
            // Marked before loading, so a key is looked up once whatever comes of it. The result
            // sits in the shared clip, so other animators playing it reuse it.
            k->loaded = true;
            if (!k->ref.empty()) k->resource = Resources::Store().Load(o.type, k->ref);
        }
        // A key without a resource passes null on, which is how a clip clears a sprite.
        o.set(k->resource);
    }
}

void RegisterAnimator() {
    RegisterComponent<Animator>("Animator", [](FieldTable<Animator>& t) {
        t.Field("controller", &Animator::controller)
            .Field("speed", &Animator::speed)
            .Field("updateMode", &Animator::updateMode);
    });
    RegisterEngineModule({
        "animation",
        30,
        [](Engine& e) {
            e.AddSystem(
                FramePhase::Animation,
                [&e] {
                    auto& list = *g_animators;
                    // Walked by index because an animator enabled during Advance is appended and
                    // may move the vector's storage. It is then reached in this same walk.
                    for (size_t i = 0; i < list.size(); ++i) {
                        Animator* a = list[i];
                        if (!a || !a->isActiveAndEnabled()) continue;
                        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime
                                       ? e.time.unscaledDeltaTime
                                       : e.time.deltaTime;
                        Guarded([&] { a->Advance(dt); });
                    }
                    // The walk is over, so removing the nulled slots can no longer shift an index
                    // in use.
                    std::erase(list, static_cast<Animator*>(nullptr));
                },
                0);
        },
        nullptr,
    });
}

}  // namespace engine
