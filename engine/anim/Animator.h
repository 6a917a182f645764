#pragma once
// The state-machine animator: plays the states of an AnimatorController on its object and
// children, stepped in FramePhase::Animation (after updates and tweens, before rendering).
//
// Each frame an enabled animator advances its current state by the frame time (scaled, or
// real time in UnscaledTime mode) × speed × the state's speed, takes at most one transition
// (any-state transitions first, then the current state's, in file order), and writes the
// clip's values. A transition whose conditions use a trigger consumes it.
//
// Rules:
// - Play(state) switches at once: the state is current (with the given normalized time)
//   before the call returns; its values are written at the next animator step.
// - A state whose clip does not loop and that has no transition of its own returns to the
//   layer's default state once its normalized time reaches 1, so "play, then wait while
//   that state is current" always ends. (A default state of that kind simply holds.)
// - A disabled animator (or one on an inactive object) neither advances nor writes; what it
//   wrote last stays, and it continues where it was when enabled again.
// - Unknown state or parameter names log a warning (once per name) and change nothing.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    std::string layerName;
    float normalizedTime = 0;  // grows past 1 while a non-looping state stays current
    float length = 0;          // seconds of one pass
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& n) const {
        return !name.empty() && (n == name || n == layerName + "." + name);
    }
};

class Transform;

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void SetController(std::shared_ptr<AnimatorController> c);

    void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
    bool HasState(int layer, const std::string& stateName) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    void SetBool(const std::string& name, bool v);
    void SetInteger(const std::string& name, int v);
    void SetFloat(const std::string& name, float v);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // One step of `dt` seconds (the module calls it with the frame time of updateMode).
    void Advance(float dt);
    // Finds the clips' targets again (after the hierarchy changed).
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        int state = -1;
        float time = 0;  // seconds of clip time in the current state
    };
    // One transform's keyed channels: [group][axis], groups position, rotation, scale.
    struct TransformTarget {
        Ref<Transform> transform;
        const AnimationClip::Curve* channel[3][3] = {};
        Vector3 euler;  // the rotation written last (unkeyed axes keep their value)
    };
    struct FloatTarget {
        std::function<void(float)> set;
        const AnimationClip::Curve* curve;
    };
    struct ObjectTarget {
        std::function<void(const std::shared_ptr<Resource>&)> set;
        const AnimationClip::Curve* curve;
        std::type_index type;
    };
    struct ClipBinding {
        std::vector<TransformTarget> transforms;
        std::vector<FloatTarget> floats;
        std::vector<ObjectTarget> objects;
    };

    bool Ready() const;
    void EnsureState();
    const Param* FindParam(const std::string& name, AnimatorParameterType type, const char* what) const;
    Param* FindParam(const std::string& name, AnimatorParameterType type, const char* what);
    void WarnOnce(const std::string& key, const std::string& message) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void TakeTransition(LayerState& ls, const AnimatorLayer& layer, const AnimatorTransition& t);
    void StepLayer(size_t index, float dt);
    void Write(const AnimatorState& s, float time);
    ClipBinding& Bind(const AnimationClip& clip);

    // The controller the state below belongs to (held, so its clips outlive the bindings).
    std::shared_ptr<AnimatorController> stateFor_;
    std::vector<Param> params_;
    std::vector<LayerState> layers_;
    std::unordered_map<const AnimationClip*, ClipBinding> bindings_;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine
