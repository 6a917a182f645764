/*
 * Turns a parsed JSON document into a checked SkeletonData and supplies the name lookups that the
 * parsing itself leans on. FromJson reads bones, slots, attachments and animations in that order,
 * because each section resolves names against the ones read before it and stores bone and slot
 * references as indices. Small readers pull single values out of a node and throw through Fail, so
 * a bad element ends the load and no half-built object reaches the caller. RegisterSkeletonData
 * hooks the type up to its file suffix.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// Callers write a check and carry on as if it held, since this never comes back. The noreturn mark
// is also what lets ReadColor end on a call to it without a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Exception(where + ": " + what, "SkeletonDataError");
}

// The type is tested first so that text or null gets its own message. A number that AsFloat
// refuses is an error as well, not a silent zero.
float Num(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    float v = 0;
    if (!AsFloat(j, v)) Fail(where, "expected a finite number");
    return v;
}

// Only an absent key yields the fallback. A key that is present but null goes on to Num and
// throws, unlike in Text, where null counts as absent.
float Field(const Json& j, const char* key, float fallback, const std::string& where) {
    auto it = j.find(key);
    return it == j.end() ? fallback : Num(*it, where + ": \"" + key + "\"");
}

// Optional text that is absent or null comes back as "", so callers test for empty and need no
// separate flag. Being required rules out absence and null, not an empty string.
std::string Text(const Json& j, const char* key, const std::string& where, bool required) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required) Fail(where, std::string("needs \"") + key + "\"");
        return "";
    }
    if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// The result points into j, so it is good only while j lives unchanged. Null means the key is
// absent; a key holding anything but an array, null included, throws.
const Json* List(const Json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array");
    return &*it;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// [r, g, b] / [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
Color ReadColor(const Json& j, const std::string& where) {
    // Three components get alpha 1. No range check is made on the numbers here.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        Color c(Num(j[0], where), Num(j[1], where), Num(j[2], where),
                j.size() == 4 ? Num(j[3], where) : 1.0f);
        return c;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The '#' is optional: "ffffff80" reads the same as "#ffffff80".
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() == 6 || s.size() == 8) {
            // Starting at 255 makes a six-digit colour opaque, as the loop then never writes v[3].
            int v[4] = {255, 255, 255, 255};
            bool ok = true;
            for (size_t i = 0; i < s.size(); i += 2) {
                int hi = Hex(s[i]), lo = Hex(s[i + 1]);
                // A bad digit makes Hex return -1 and spoils the value stored below, so ok must
                // stay false once it has been cleared. For "80" the digits 8 and 0 give 8 * 16 + 0
                // = 128.
                ok = ok && hi >= 0 && lo >= 0;
                v[i / 2] = hi * 16 + lo;
            }
            if (ok) return Color::Bytes(v[0], v[1], v[2], v[3]);
        }
    }
    Fail(where, "expected a colour: [r, g, b, a] or \"#rrggbbaa\"");
}

}  // namespace

// How many floats one key takes in values, so key k begins at k * Stride(). Attachment keys take
// none because they are kept in names.
int SkeletonData::Timeline::Stride() const {
    switch (type) {
        case TimelineType::Rotate:
            return 1;
        case TimelineType::Translate:
        case TimelineType::Scale:
            return 2;
        case TimelineType::Color:
            return 4;
        case TimelineType::Attachment:
            return 0;
    }
    // Reached only if type holds something other than the listed enumerators.
    return 0;
}

// Linear search; the pointer goes into regions and dangles once that vector reallocates. FromJson
// only tests it for null while it is still adding regions.
const SkeletonData::Region* SkeletonData::Slot::FindRegion(const std::string& n) const {
    for (const Region& r : regions)
        if (r.name == n) return &r;
    return nullptr;
}

const SkeletonData::Animation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Gives an index rather than a pointer, so the result stays right while FromJson is still
// appending bones. The first match wins, and -1 means none.
int SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds the object in one pass per section, and d is returned only after all checks have passed.
// The where text is put in front of each error message, growing more exact as the nesting deepens.
std::shared_ptr<SkeletonData> SkeletonData::FromJson(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "skeleton data is a JSON object");
    auto d = std::make_shared<SkeletonData>();

    const Json* bones = List(j, "bones", where);
    if (!bones || bones->empty()) Fail(where, "needs at least one bone");
    for (size_t i = 0; i < bones->size(); ++i) {
        const Json& bj = (*bones)[i];
        std::string at = where + ": bone " + std::to_string(i);
        if (!bj.is_object()) Fail(at, "a bone is an object");
        Bone b;
        b.name = Text(bj, "name", at, true);
        // Once the name is known, messages switch from the bone's position to its name; slots,
        // attachments and animations do the same.
        at = where + ": bone \"" + b.name + "\"";
        if (d->FindBone(b.name) >= 0) Fail(at, "duplicate bone name");
        std::string parent = Text(bj, "parent", at, false);
        if (!parent.empty()) {
            // Only bones already stored are searched, and this one is not stored yet, so a bone
            // cannot be its own parent and cycles cannot form. Parent indices are therefore
            // smaller than the child's: with "root" then "hand", hand gets parent 0. One forward
            // pass can then compute world transforms. Without a parent the index stays -1.
            b.parent = d->FindBone(parent);
            if (b.parent < 0) Fail(at, "parent \"" + parent + "\" must be listed before it");
        }
        b.x = Field(bj, "x", 0, at);
        b.y = Field(bj, "y", 0, at);
        b.rotation = Field(bj, "rotation", 0, at);
        b.scaleX = Field(bj, "scaleX", 1, at);
        b.scaleY = Field(bj, "scaleY", 1, at);
        d->bones.push_back(std::move(b));
    }

    if (const Json* slots = List(j, "slots", where)) {
        for (size_t i = 0; i < slots->size(); ++i) {
            const Json& sj = (*slots)[i];
            std::string at = where + ": slot " + std::to_string(i);
            if (!sj.is_object()) Fail(at, "a slot is an object");
            Slot s;
            s.name = Text(sj, "name", at, true);
            at = where + ": slot \"" + s.name + "\"";
            if (d->FindSlot(s.name) >= 0) Fail(at, "duplicate slot name");
            std::string bone = Text(sj, "bone", at, true);
            s.bone = d->FindBone(bone);
            if (s.bone < 0) Fail(at, "no bone \"" + bone + "\"");
            // Kept as a bare name for now, since the slot's regions are read later; the loop after
            // the attachments checks it.
            s.attachment = Text(sj, "attachment", at, false);
            if (auto c = sj.find("color"); c != sj.end()) s.color = ReadColor(*c, at + ": \"color\"");
            d->slots.push_back(std::move(s));
        }
    }

    if (const Json* regions = List(j, "attachments", where)) {
        for (size_t i = 0; i < regions->size(); ++i) {
            const Json& rj = (*regions)[i];
            std::string at = where + ": attachment " + std::to_string(i);
            if (!rj.is_object()) Fail(at, "an attachment is an object");
            Region r;
            r.slotName = Text(rj, "slot", at, true);
            r.name = Text(rj, "name", at, true);
            at = where + ": attachment \"" + r.slotName + "/" + r.name + "\"";
            int slot = d->FindSlot(r.slotName);
            if (slot < 0) Fail(at, "no slot \"" + r.slotName + "\"");
            // Names need be unique only within a slot, so two slots may each have an "open".
            if (d->slots[static_cast<size_t>(slot)].FindRegion(r.name)) Fail(at, "duplicate attachment");
            r.sprite = Text(rj, "sprite", at, false);
            r.x = Field(rj, "x", 0, at);
            r.y = Field(rj, "y", 0, at);
            r.rotation = Field(rj, "rotation", 0, at);
            r.scaleX = Field(rj, "scaleX", 1, at);
            r.scaleY = Field(rj, "scaleY", 1, at);
            // A negative size is raised to 0, which stands for the sprite's own size.
            r.width = std::max(0.0f, Field(rj, "width", 0, at));
            r.height = std::max(0.0f, Field(rj, "height", 0, at));
            d->slots[static_cast<size_t>(slot)].regions.push_back(std::move(r));
        }
    }
    // Has to wait until all regions are in. It also runs when the file has no attachments list, so
    // a slot naming one then fails.
    for (const Slot& s : d->slots)
        if (!s.attachment.empty() && !s.FindRegion(s.attachment))
            Fail(where + ": slot \"" + s.name + "\"", "no attachment \"" + s.attachment + "\"");

    if (const Json* anims = List(j, "animations", where)) {
        for (size_t i = 0; i < anims->size(); ++i) {
            const Json& aj = (*anims)[i];
            std::string at = where + ": animation " + std::to_string(i);
            if (!aj.is_object()) Fail(at, "an animation is an object");
            Animation a;
            a.name = Text(aj, "name", at, true);
            at = where + ": animation \"" + a.name + "\"";
            if (d->FindAnimation(a.name)) Fail(at, "duplicate animation name");
            // Latest key or event time seen so far, used as the duration if the file gives none.
            float last = 0;
            if (const Json* tls = List(aj, "timelines", at)) {
                for (size_t t = 0; t < tls->size(); ++t) {
                    const Json& tj = (*tls)[t];
                    std::string tat = at + ": timeline " + std::to_string(t);
                    if (!tj.is_object()) Fail(tat, "a timeline is an object");
                    Timeline tl;
                    std::string type = Text(tj, "type", tat, true);
                    if (type == "rotate")
                        tl.type = TimelineType::Rotate;
                    else if (type == "translate")
                        tl.type = TimelineType::Translate;
                    else if (type == "scale")
                        tl.type = TimelineType::Scale;
                    else if (type == "attachment")
                        tl.type = TimelineType::Attachment;
                    else if (type == "color")
                        tl.type = TimelineType::Color;
                    else
                        Fail(tat, "unknown type \"" + type + "\"");
                    // Decides both which JSON key names the target and which array target indexes,
                    // so a reader of the timeline must look at type before using target.
                    bool onSlot = tl.type == TimelineType::Attachment || tl.type == TimelineType::Color;
                    std::string target = Text(tj, onSlot ? "slot" : "bone", tat, true);
                    tl.target = onSlot ? d->FindSlot(target) : d->FindBone(target);
                    if (tl.target < 0)
                        Fail(tat, std::string("no ") + (onSlot ? "slot" : "bone") + " \"" + target + "\"");
                    if (auto st = tj.find("stepped"); st != tj.end()) {
                        if (!st->is_boolean()) Fail(tat, "\"stepped\" must be true or false");
                        tl.stepped = st->get<bool>();
                    }
                    const Json* keys = List(tj, "keys", tat);
                    if (!keys || keys->empty()) Fail(tat, "needs a non-empty \"keys\" array");
                    const size_t stride = static_cast<size_t>(tl.Stride());
                    for (size_t k = 0; k < keys->size(); ++k) {
                        const Json& kj = (*keys)[k];
                        std::string kat = tat + ": key " + std::to_string(k);
                        if (!kj.is_array() || kj.empty()) Fail(kat, "a key is [time, values…]");
                        float time = Num(kj[0], kat);
                        if (time < 0) Fail(kat, "negative time");
                        // Equal times are accepted; only a step backwards is refused. Keys are not
                        // sorted here, unlike events.
                        if (!tl.times.empty() && time < tl.times.back())
                            Fail(kat, "keys must be in time order");
                        tl.times.push_back(time);
                        if (tl.type == TimelineType::Attachment) {
                            if (kj.size() != 2 || !(kj[1].is_string() || kj[1].is_null()))
                                Fail(kat, "expected [time, name]");
                            // Null and "" are both stored as "", the mark for hiding the slot, and
                            // skip the lookup below. One name is pushed per time, which keeps
                            // names and times the same length.
                            std::string name = kj[1].is_string() ? kj[1].get<std::string>() : "";
                            if (!name.empty() && !d->slots[static_cast<size_t>(tl.target)].FindRegion(name))
                                Fail(kat, "no attachment \"" + name + "\" in that slot");
                            tl.names.push_back(name);
                        } else if (tl.type == TimelineType::Color) {
                            if (kj.size() != 2) Fail(kat, "expected [time, colour]");
                            Color c = ReadColor(kj[1], kat);
                            // Four floats per key, matching Stride(), whichever way the colour was
                            // written.
                            tl.values.insert(tl.values.end(), {c.r, c.g, c.b, c.a});
                        } else {
                            // The time takes the first place, so a translate key such as [0.4, 0,
                            // -0.2] has 2 + 1 = 3 elements. An exact count keeps values at
                            // times.size() * Stride() entries.
                            if (kj.size() != stride + 1)
                                Fail(kat, "expected " + std::to_string(stride) + " value(s) after the time");
                            for (size_t v = 0; v < stride; ++v)
                                tl.values.push_back(Num(kj[v + 1], kat));
                        }
                    }
                    // Times ascend and keys is not empty, so back() exists and is the timeline's
                    // latest.
                    last = std::max(last, tl.times.back());
                    a.timelines.push_back(std::move(tl));
                }
            }
            if (const Json* evs = List(aj, "events", at)) {
                for (size_t e = 0; e < evs->size(); ++e) {
                    const Json& ej = (*evs)[e];
                    std::string eat = at + ": event " + std::to_string(e);
                    if (!ej.is_object()) Fail(eat, "an event is an object");
                    SkeletonEvent ev;
                    ev.name = Text(ej, "name", eat, true);
                    // A negative event time is moved to 0, whereas a negative key time throws.
                    ev.time = std::max(0.0f, Field(ej, "time", 0, eat));
                    ev.floatValue = Field(ej, "float", 0, eat);
                    // Read as a float and cut toward zero, so 2.9 becomes 2.
                    ev.intValue = static_cast<int>(Field(ej, "int", 0, eat));
                    ev.stringValue = Text(ej, "string", eat, false);
                    last = std::max(last, ev.time);
                    a.events.push_back(std::move(ev));
                }
                // Events may be listed in any order. The stable sort keeps file order among those
                // with equal times.
                std::stable_sort(
                    a.events.begin(), a.events.end(),
                    [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.time < y.time; });
            }
            // An explicit duration wins even if it is shorter than the last key. Without one, keys
            // ending at 0.8 and an event at 0.4 give 0.8. Zero is allowed.
            a.duration = Field(aj, "duration", last, at);
            if (a.duration < 0) Fail(at, "negative duration");
            d->animations.push_back(std::move(a));
        }
    }
    return d;
}

void RegisterSkeletonData() {
    // Uses the same error name that Fail throws with.
    RegisterJsonLoader<SkeletonData>({".skel.json"}, "SkeletonDataError");
}

}  // namespace engine
