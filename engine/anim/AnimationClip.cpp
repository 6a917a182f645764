/*
 * Turns clip JSON into keyed curves, samples them, and keeps the table that maps property names to
 * setters. FromJson checks the input as it reads and establishes what the samplers rely on: parsed
 * curves have at least one key, times that do not go backwards, and one kind of value. The table
 * is filled by registration functions such as the one at the end, which must run before an
 * animator looks a name up. Binding a property to an object yields a setter, or an empty function
 * when the object has nothing to set.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/Render.h"

namespace engine {

using Json = nlohmann::json;

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Exception(where + ": " + what, "AnimationClipError");
}

// Booleans count as 1 and 0, which is how an on/off curve such as "active" shares the number path.
float Number(const Json& v, const std::string& where) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    if (!v.is_number()) Fail(where, "expected a number");
    float f = 0;
    if (!AsFloat(v, f)) Fail(where, "number out of range");
    return f;
}

}  // namespace

float AnimationClip::Curve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key later than t. The two returns above leave t strictly between the first and
    // last times, so both this key and the one before it exist. Where two inner keys share a time,
    // the curve jumps to the later one at that time.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    if (interpolation == Interpolation::Constant || objectValued) return a.value;
    float span = b.time - a.time;
    return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
}

// With keys at 0 and 0.2, t = 0.19 gives the first key and t = 0.2 already the second.
const AnimationClip::Key* AnimationClip::Curve::KeyAt(float t) const {
    if (keys.empty()) return nullptr;
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return it == keys.begin() ? &keys.front() : &*(it - 1);
}

float AnimationClip::SampleTime(float seconds) const {
    // A clip without length has a single pose, and fmod by zero would give NaN.
    if (length <= 0) return 0;
    if (!loop) return std::clamp(seconds, 0.0f, length);
    // fmod keeps the sign of its first argument, so time played backwards needs the shift below:
    // with length 1, -0.25 becomes 0.75. A looping clip at exactly its length samples time 0, not
    // its last key.
    float t = std::fmod(seconds, length);
    return t < 0 ? t + length : t;
}

// The clip is returned only once the whole document has passed; a bad element throws before that,
// so no caller sees a partly read clip. Keys of the JSON that are not looked up here are ignored.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "a clip is a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean()) Fail(where, "\"loop\" must be true or false");
        clip->loop = it->get<bool>();
    }
    float lastKey = 0;
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"curves\" must be an array");
        for (size_t ci = 0; ci < it->size(); ++ci) {
            const Json& cj = (*it)[ci];
            // The error location grows with the nesting: clip, then curve number, then property
            // name, then key number.
            std::string at = where + ": curve " + std::to_string(ci);
            if (!cj.is_object()) Fail(at, "expected an object");
            Curve c;
            if (auto p = cj.find("path"); p != cj.end()) {
                if (!p->is_string()) Fail(at, "\"path\" must be a string");
                c.path = p->get<std::string>();
            }
            auto prop = cj.find("property");
            if (prop == cj.end() || !prop->is_string() || prop->get<std::string>().empty())
                Fail(at, "needs a \"property\" name");
            c.property = prop->get<std::string>();
            at += " (" + c.property + ")";
            if (auto ip = cj.find("interpolation"); ip != cj.end()) {
                // A mode that is not a string becomes "" and so ends in the same error as an
                // unknown word.
                std::string mode = ip->is_string() ? ip->get<std::string>() : "";
                if (mode == "linear")
                    c.interpolation = Interpolation::Linear;
                else if (mode == "constant")
                    c.interpolation = Interpolation::Constant;
                else
                    Fail(at, "\"interpolation\" must be \"linear\" or \"constant\"");
            }
            auto keys = cj.find("keys");
            if (keys == cj.end() || !keys->is_array() || keys->empty())
                Fail(at, "needs a non-empty \"keys\" array");
            for (size_t ki = 0; ki < keys->size(); ++ki) {
                const Json& kj = (*keys)[ki];
                std::string kat = at + ": key " + std::to_string(ki);
                // Both spellings of a key are reduced to two pointers into the document, so the
                // checks below exist once.
                const Json* time = nullptr;
                const Json* value = nullptr;
                if (kj.is_array() && kj.size() == 2) {
                    time = &kj[0];
                    value = &kj[1];
                } else if (kj.is_object() && kj.contains("time") && kj.contains("value")) {
                    time = &kj["time"];
                    value = &kj["value"];
                } else {
                    Fail(kat, "expected [time, value] or {\"time\": …, \"value\": …}");
                }
                Key k;
                k.time = Number(*time, kat);
                // A string or null makes a resource key, null meaning no resource. The first key
                // decides the kind for the whole curve, since objectValued is stored per curve.
                bool objectKey = value->is_string() || value->is_null();
                if (ki == 0)
                    c.objectValued = objectKey;
                else if (objectKey != c.objectValued)
                    Fail(kat, "mixes resource keys with number keys");
                if (objectKey)
                    k.ref = value->is_string() ? value->get<std::string>() : "";
                else
                    k.value = Number(*value, kat);
                // One boolean key makes the whole curve step, even if it asked for "linear".
                if (value->is_boolean()) c.interpolation = Interpolation::Constant;  // on/off steps
                // Equal times are accepted, earlier ones are not: the samplers use a binary
                // search, which needs sorted keys.
                if (!c.keys.empty() && k.time < c.keys.back().time) Fail(kat, "keys must be in time order");
                c.keys.push_back(std::move(k));
            }
            // The default length is the latest key of any curve: curves ending at 0.5 and 1 give
            // 1.
            lastKey = std::max(lastKey, c.keys.back().time);
            clip->curves.push_back(std::move(c));
        }
    }
    clip->length = lastKey;
    // An explicit length wins over the keys. A shorter one cuts off later keys, a longer one holds
    // the last values until the end.
    if (auto it = j.find("length"); it != j.end()) {
        float len = Number(*it, where + ": \"length\"");
        if (len < 0 || !std::isfinite(len)) Fail(where, "\"length\" must be a positive number");
        clip->length = len;
    }
    return clip;
}

// ---- Animatable properties -------------------------------------------------------------

namespace {
// A function-local static is built on first use, so the table exists whoever registers first.
std::map<std::string, std::vector<AnimatedProperty>>& PropertyTable() {
    static std::map<std::string, std::vector<AnimatedProperty>> table;
    return table;
}
}  // namespace

// Entries under one name are kept in registration order, which is also the order in which they are
// tried on an object.
void AnimatedProperties::Register(std::string name, AnimatedProperty property) {
    PropertyTable()[std::move(name)].push_back(std::move(property));
}

// The pointer stays good when other names are added, since map nodes do not move.
const std::vector<AnimatedProperty>* AnimatedProperties::Find(const std::string& name) {
    auto& t = PropertyTable();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

namespace {

// Components waiting for destruction are passed over, so a replacement added in the same frame can
// be found.
IColorable* FirstColorable(GameObject* g) {
    for (auto& c : g->components())
        if (auto* col = dynamic_cast<IColorable*>(c.get()); col && !c->IsDestroyPending()) return col;
    return nullptr;
}

// One channel of the first colourable component (0..3 = r, g, b, a).
AnimatedProperty ColorChannel(int channel) {
    AnimatedProperty p;
    p.bindFloat = [channel](GameObject* g) -> std::function<void(float)> {
        IColorable* col = FirstColorable(g);
        if (!col) return {};
        // IColorable is not itself something a Ref can watch, so the component behind it is
        // tracked. The setter checks that before it touches the raw col pointer.
        Ref<Component> life(dynamic_cast<Component*>(col));
        return [col, life, channel](float v) {
            if (!life) return;
            // The colour is read afresh on each write and one channel replaced, so curves on
            // several channels add up and unkeyed channels keep their value.
            Color c = col->GetColor();
            float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
            *ch[channel] = v;
            col->SetColor(c);
        };
    };
    return p;
}

}  // namespace

void RegisterAnimationClip() {
    const char* channels[4] = {"color.r", "color.g", "color.b", "color.a"};
    for (int i = 0; i < 4; ++i)
        AnimatedProperties::Register(channels[i], ColorChannel(i));
    // A second name for the channel "color.a"; a clip that keys both has the later curve win.
    AnimatedProperties::Register("alpha", ColorChannel(3));

    AnimatedProperty active;
    // Numbers above 0.5 mean active. SetActive is called only on a change, not on each sampled
    // frame.
    active.bindFloat = [](GameObject* g) -> std::function<void(float)> {
        Ref<GameObject> r(g);
        return [r](float v) {
            if (r && r->activeSelf() != (v > 0.5f)) r->SetActive(v > 0.5f);
        };
    };
    AnimatedProperties::Register("active", active);

    AnimatedProperty sprite;
    sprite.resourceType = typeid(Sprite);
    sprite.bindObject = [](GameObject* g) -> std::function<void(const std::shared_ptr<Resource>&)> {
        auto* sr = g->GetComponent<SpriteRenderer>();
        // An empty setter tells the animator to try the next registration of "sprite" on this
        // object.
        if (!sr) return {};
        Ref<SpriteRenderer> r(sr);
        // A null resource, or one that is not a Sprite, clears the sprite.
        return [r](const std::shared_ptr<Resource>& res) {
            if (r) r->sprite = std::dynamic_pointer_cast<Sprite>(res);
        };
    };
    AnimatedProperties::Register("sprite", sprite);

    AnimatedProperty ortho;
    ortho.bindFloat = [](GameObject* g) -> std::function<void(float)> {
        auto* cam = g->GetComponent<Camera>();
        if (!cam) return {};
        Ref<Camera> r(cam);
        return [r](float v) {
            if (r) r->orthographicSize = v;
        };
    };
    AnimatedProperties::Register("orthographicSize", ortho);

    RegisterJsonLoader<AnimationClip>({".anim.json"}, "AnimationClipError");
}

}  // namespace engine
