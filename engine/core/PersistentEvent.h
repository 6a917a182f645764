#pragma once
// Events whose calls can also come from scene files: a button's click bound to a method of a
// component, with an optional fixed argument. In a scene file the field is an array of calls:
//
//   "onClick": [{"target": {"path": "Menu", "component": "MainMenu"}, "method": "ChangeLanguage",
//                "arg": {"path": "Menu/Flag"}}]
//
// "target" names an object of the same file (with "component", that component of it); the
// method must be registered with `t.Method(name, &T::Method)` beside the component. "arg" is
// an object reference, a string, a number or a bool; without it a method taking one argument
// receives the event's own argument (a toggle's new state, an input field's text). An object
// target offers SetActive(bool).
//
// Calls made in code (AddListener) belong to the running object: copying a component copies the
// persistent calls only.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Reflection.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> targetObject;
    Ref<Component> target;  // null: the method is the object's own
    std::string method;
    MethodArg arg;  // kind None: the event's argument, if it has one
    // Calls the method; a missing target does nothing, a missing method logs an error.
    void Invoke(const MethodArg* eventArg) const;
};

namespace detail {
void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>* calls, LoadContext& ctx);
void FixupPersistentCalls(std::vector<PersistentCall>& calls, CopyContext& ctx);
template <class... A>
std::optional<MethodArg> EventArg(const A&... a) {
    if constexpr (sizeof...(A) != 1) {
        return std::nullopt;
    } else {
        MethodArg m;
        auto set = [&m](const auto& v) {
            using D = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<D, bool>) {
                m.kind = MethodArgKind::Bool;
                m.boolValue = v;
            } else if constexpr (std::is_same_v<D, int>) {
                m.kind = MethodArgKind::Int;
                m.intValue = v;
            } else if constexpr (std::is_same_v<D, float>) {
                m.kind = MethodArgKind::Float;
                m.floatValue = v;
            } else if constexpr (std::is_same_v<D, std::string>) {
                m.kind = MethodArgKind::String;
                m.stringValue = v;
            } else if constexpr (std::is_same_v<D, GameObject*> || std::is_same_v<D, Ref<GameObject>>) {
                m.kind = MethodArgKind::Object;
                m.object = v;
            }
        };
        (set(a), ...);
        if (m.kind == MethodArgKind::None) return std::nullopt;
        return m;
    }
}
}  // namespace detail

template <class... A>
class PersistentEvent {
public:
    using Handler = Delegate<void(A...)>;
    PersistentEvent() = default;
    PersistentEvent(const PersistentEvent& o) : calls(o.calls) {}
    PersistentEvent& operator=(const PersistentEvent& o) {
        if (this != &o) calls = o.calls;
        return *this;
    }

    void AddListener(Handler h) { listeners_ += std::move(h); }
    void RemoveListener(const Handler& h) { listeners_ -= h; }
    // Removes the listeners added in code; the calls from the scene file stay.
    void RemoveAllListeners() { listeners_.Clear(); }
    PersistentEvent& operator+=(Handler h) {
        AddListener(std::move(h));
        return *this;
    }
    PersistentEvent& operator-=(const Handler& h) {
        RemoveListener(h);
        return *this;
    }
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
    size_t ListenerCount() const { return listeners_.Count(); }

    // The persistent calls first, then the listeners; each runs guarded.
    void Invoke(A... a) {
        if (!calls.empty()) {
            std::optional<MethodArg> arg = detail::EventArg(a...);
            auto snapshot = calls;
            for (const PersistentCall& c : snapshot)
                Guarded([&] { c.Invoke(arg ? &*arg : nullptr); });
        }
        listeners_.Invoke(a...);
    }
    void operator()(A... a) { Invoke(a...); }

    std::vector<PersistentCall> calls;

private:
    Event<A...> listeners_;
};

template <class... A>
struct FieldCodec<PersistentEvent<A...>> {
    static void Read(const Json& j, PersistentEvent<A...>& v, LoadContext& ctx) {
        detail::ReadPersistentCalls(j, &v.calls, ctx);
    }
    static void Fixup(PersistentEvent<A...>& v, CopyContext& ctx) {
        detail::FixupPersistentCalls(v.calls, ctx);
    }
};

}  // namespace engine
