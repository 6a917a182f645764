#pragma once
// Animation clips ("<path>.anim.json"): keyed curves of properties of an object and its
// children, sampled by the animator.
//
//   { "length": 1.0, "loop": false,
//     "curves": [
//       { "path": "", "property": "position.x", "keys": [[0, 0], [1, 2.5]] },
//       { "path": "Arm", "property": "rotation.z", "interpolation": "constant", "keys": [[0, 0], [0.5, 90]]
//       }, { "path": "", "property": "sprite", "keys": [[0, "Hero/Blink1"], [0.2, "Hero/Blink2"]] }, {
//       "path": "Glow", "property": "active", "keys": [[0, true], [0.5, false]] } ] }
//
// `path` names a child relative to the animated object ("" is the object itself, "A/B" a
// grandchild). Transform properties are built in and all key the local placement:
// position.x|y|z (alias localPosition), rotation.x|y|z in degrees (alias localEulerAngles,
// eulerAngles), scale.x|y|z (alias localScale). Everything else comes from the registry of
// animatable properties below: color.r|g|b|a and alpha (the object's first colourable
// component), sprite (its SpriteRenderer), active (the object), orthographicSize (its
// Camera); other modules register more. Keys are [time, value] pairs or {"time", "value"}
// objects; numbers interpolate linearly unless the curve says "constant"; true/false key 1/0
// and, like strings (resource paths), hold until the next key. The length defaults to the
// last key's time.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class GameObject;

class AnimationClip : public Resource {
public:
    enum class Interpolation { Linear, Constant };
    struct Key {
        float time = 0;
        float value = 0;
        std::string ref;  // resource path of an object-valued key ("" for none)
        // The key's resource, loaded on first use (cached: clips are shared).
        mutable std::shared_ptr<Resource> resource;
        mutable bool loaded = false;
    };
    struct Curve {
        std::string path;
        std::string property;
        Interpolation interpolation = Interpolation::Linear;
        bool objectValued = false;
        std::vector<Key> keys;  // ascending time
        float Evaluate(float t) const;
        // The key in force at t (the last one at or before it; the first before it).
        const Key* KeyAt(float t) const;
    };

    float length = 0;
    bool loop = false;
    std::vector<Curve> curves;

    // From the clip's JSON; throws an Exception naming `where` and the bad element.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& where);
    // Clip time for `seconds` of play: wrapped when looping, held at the end otherwise.
    float SampleTime(float seconds) const;
};

// A property a clip can key, bound to one object when an animator first plays the clip.
struct AnimatedProperty {
    // Number-valued: a setter for the object, or empty when the object lacks the property.
    std::function<std::function<void(float)>(GameObject*)> bindFloat;
    // Object-valued (sprites…): the type its keys load as, and a setter.
    std::type_index resourceType = typeid(void);
    std::function<std::function<void(const std::shared_ptr<Resource>&)>(GameObject*)> bindObject;
};

class AnimatedProperties {
public:
    // Several modules may register the same name (a sprite on a SpriteRenderer, on a UI
    // image…): the first registration that binds to the object is used.
    static void Register(std::string name, AnimatedProperty property);
    static const std::vector<AnimatedProperty>* Find(const std::string& name);
};

}  // namespace engine
