/*
 * Reads calls from scene JSON into records and later runs them by looking the method up by name.
 * Loading has two stages: the first checks the shape of each call and copies its plain values; the
 * second, queued as fixups, resolves the objects and checks the method. Invoke repeats the same
 * lookup and conversion on every call, because the target may have died or the event may supply
 * the argument. After an object tree is copied, the references are remapped to the copies.
 */
#include "engine/core/PersistentEvent.h"

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The articles belong to the text: the result completes messages such as "takes an int, not a
// string".
const char* KindName(MethodArgKind k) {
    switch (k) {
        case MethodArgKind::None:
            return "nothing";
        case MethodArgKind::Object:
            return "an object";
        case MethodArgKind::String:
            return "a string";
        case MethodArgKind::Int:
            return "an int";
        case MethodArgKind::Float:
            return "a float";
        case MethodArgKind::Bool:
            return "a bool";
    }
    return "?";
}

// An argument of one kind given to a method of another: numbers convert, the rest must match.
bool Convert(const MethodArg& in, MethodArgKind want, MethodArg& out) {
    // Filled in even when the result is false, with a kind that does not match its value, so
    // callers use `out` only on true.
    out = in;
    out.kind = want;
    if (in.kind == want) return true;
    if (in.kind == MethodArgKind::Int && want == MethodArgKind::Float) {
        out.floatValue = static_cast<float>(in.intValue);
        return true;
    }
    // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    if (in.kind == MethodArgKind::Float && want == MethodArgKind::Int) {
        out.intValue = static_cast<int>(in.floatValue);
        return true;
    }
    return false;
}

// Methods of objects themselves (a call whose target names no component).
const MethodInfo* ObjectMethod(const std::string& name) {
    // Built once, so the returned pointer stays valid. The lambda casts straight to GameObject*,
    // so the caller must pass exactly that pointer as void*.
    static const MethodInfo setActive{"SetActive", MethodArgKind::Bool, [](void* o, const MethodArg& a) {
                                          static_cast<GameObject*>(o)->SetActive(a.boolValue);
                                      }};
    return name == setActive.name ? &setActive : nullptr;
}

// Sets `targetName` even when it returns null, for the caller's error message. Registered methods
// expect a Component* behind the void*, the object's own a GameObject*.
const MethodInfo* FindMethod(const PersistentCall& c, std::string& targetName) {
    if (c.target) {
        const TypeInfo* t = c.target->GetTypeInfo();
        targetName = t ? t->name : c.target->TypeName();
        return t ? t->FindMethod(c.method) : nullptr;
    }
    targetName = "GameObject";
    return ObjectMethod(c.method);
}
}  // namespace

void PersistentCall::Invoke(const MethodArg* eventArg) const {
    void* obj = nullptr;
    // A destroyed component tests false but keeps a non-null Raw(), so its call ends here instead
    // of falling through to a method of the object.
    if (target)
        obj = target.get();
    else if (targetObject && target.Raw() == nullptr)
        obj = targetObject.get();
    if (!obj) return;  // the target is gone
    std::string targetName;
    const MethodInfo* m = FindMethod(*this, targetName);
    std::string where = "'" + (targetObject ? targetObject->name() : std::string("?")) + "'";
    if (!m) {
        Debug::LogError("event call: " + targetName + " on " + where + " has no bindable method '" + method +
                        "'");
        return;
    }
    // Starts from the defaults: with neither a fixed nor an event argument, the method receives 0,
    // false, an empty string or a null object.
    MethodArg a;
    a.kind = m->arg;
    if (m->arg != MethodArgKind::None) {
        // The fixed argument wins over the event's: a toggle passing true to a call with "arg" 5
        // delivers 5.
        const MethodArg* given = arg.kind != MethodArgKind::None ? &arg : eventArg;
        if (given && !Convert(*given, m->arg, a)) {
            Debug::LogError("event call: " + targetName + "." + method + " on " + where + " takes " +
                            KindName(m->arg) + ", not " + KindName(given->kind));
            return;
        }
    }
    m->invoke(obj, a);
}

namespace detail {

void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>* calls, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array of calls [{\"target\": …, \"method\": …}]");
    calls->clear();
    // Sized before any fixup is queued, since each one finds its call by index.
    calls->resize(j.size());
    std::string outer = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = outer + "[" + std::to_string(i) + "]";
        const Json& c = j[i];
        if (!c.is_object()) ctx.Fail("expected a call {\"target\": …, \"method\": …}");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
                ctx.Fail("unknown key \"" + it.key() + "\" in a call");
        // `contains` must come first: operator[] on a const Json requires the key to exist.
        if (!c.contains("method") || !c["method"].is_string() || c["method"].get<std::string>().empty())
            ctx.Fail("a call needs a \"method\" name");
        if (!c.contains("target") || !c["target"].is_object())
            ctx.Fail("a call needs a \"target\" {\"path\": …} or {\"id\": …}");
        PersistentCall& call = (*calls)[i];
        call.method = c["method"].get<std::string>();
        bool argIsObject = false;
        if (auto a = c.find("arg"); a != c.end()) {
            if (a->is_boolean()) {
                call.arg.kind = MethodArgKind::Bool;
                call.arg.boolValue = a->get<bool>();
            } else if (a->is_number_integer()) {
                // Integers are tested before numbers in general, which include them: 3 is stored
                // as Int, 3.0 as Float.
                call.arg.kind = MethodArgKind::Int;
                if (!AsInt(*a, call.arg.intValue)) ctx.Fail("\"arg\" is out of range");
                call.arg.floatValue = static_cast<float>(call.arg.intValue);
            } else if (a->is_number()) {
                call.arg.kind = MethodArgKind::Float;
                if (!AsFloat(*a, call.arg.floatValue)) ctx.Fail("\"arg\" is out of range");
            } else if (a->is_string()) {
                call.arg.kind = MethodArgKind::String;
                call.arg.stringValue = a->get<std::string>();
            } else if (a->is_object()) {
                call.arg.kind = MethodArgKind::Object;
                argIsObject = true;
            } else if (!a->is_null()) {
                ctx.Fail("\"arg\" must be an object reference, a string, a number or a bool");
            }
        }
        // Objects resolve once the whole file is built.
        Json target = c["target"];
        // Stays null unless "arg" is an object; the fixup takes null to mean there is nothing to
        // resolve.
        Json argRef = argIsObject ? c["arg"] : Json();
        LoadContext* lc = &ctx;
        std::string where = ctx.Where(), objectPath = ctx.objectPath, field = ctx.field;
        // Captures the vector and an index, not the element's address, which a reallocation would
        // invalidate. The vector and the context must both outlive the fixups; the JSON is copied.
        ctx.fixups.push_back([calls, i, target, argRef, lc, where, objectPath, field] {
            if (i >= calls->size()) return;
            PersistentCall& call = (*calls)[i];
            lc->objectPath = objectPath;  // so resolution errors name the call
            lc->field = field;
            GameObject* go = lc->ResolveObject(target);
            call.targetObject = go;
            call.target = lc->ResolveComponent(target, go, typeid(Component));
            if (!argRef.is_null()) call.arg.object = lc->ResolveObject(argRef);
            std::string targetName;
            // The lookup Invoke uses, run at load so that a misspelled method is reported before
            // the event ever fires.
            const MethodInfo* m = FindMethod(call, targetName);
            if (!m)
                throw SceneFileError(where + ": " + targetName + " has no bindable method \"" + call.method +
                                     "\"");
            // Discarded after the check: the call keeps its argument as written and Invoke
            // converts it again. Without a fixed argument nothing is checked here, and a mismatch
            // with the event's shows only in Invoke.
            MethodArg converted;
            if (call.arg.kind != MethodArgKind::None && m->arg != MethodArgKind::None &&
                !Convert(call.arg, m->arg, converted))
                throw SceneFileError(where + ": " + targetName + "." + call.method + " takes " +
                                     KindName(m->arg) + ", not " + KindName(call.arg.kind));
            lc->objectPath.clear();
            lc->field.clear();
        });
    }
    ctx.field = outer;
}

// References into the copied tree move to the copies; those to objects outside it keep their
// target, as Remap returns unmapped pointers unchanged.
void FixupPersistentCalls(std::vector<PersistentCall>& calls, CopyContext& ctx) {
    for (PersistentCall& c : calls) {
        c.targetObject = ctx.Remap(c.targetObject.get());
        c.target = ctx.Remap(c.target.get());
        c.arg.object = ctx.Remap(c.arg.object.get());
    }
}

}  // namespace detail

}  // namespace engine
