#pragma once
// The component registry: each component type registers its type name and its serialised
// fields once, beside its class:
//
//   static const bool registered = RegisterComponent<SpriteRenderer>("SpriteRenderer", [](auto& t) {
//       t.Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);
//   });
//
// Scene files fill these fields, and copying an object tree copies them (references to
// objects inside the copied tree are remapped into the copy). Fields are numbers, strings,
// bools, enums by name, vectors, colours, records, arrays, references to resources (a path),
// to templates (a path) and to objects or components in the same file ({"id": …} or
// {"path": "A/B"}, with an optional "component" type name). `t.Method("Name", &T::Name)` makes a
// method bindable to events in scene files (PersistentEvent.h).
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace engine {

using Json = nlohmann::json;

// Registers the loader of a resource type read from one JSON file by
// `T::FromJson(json, fileName)`; a file that is no JSON is an error of that type.
template <class T>
void RegisterJsonLoader(std::vector<std::string> extensions, std::string errorType) {
    ResourceStore::RegisterLoader(
        typeid(T), std::move(extensions),
        [errorType = std::move(errorType)](const std::filesystem::path& file,
                                           const std::string&) -> std::shared_ptr<Resource> {
            const std::string name = file.filename().string();
            std::ifstream in(file);
            Json j;
            try {
                j = Json::parse(in);
            } catch (const std::exception& e) {
                throw Exception(name + ": " + e.what(), errorType);
            }
            return T::FromJson(j, name);
        });
}

// A scene-file or template error; the message names the file, the object path and the field.
class SceneFileError : public Exception {
public:
    explicit SceneFileError(const std::string& m) : Exception(m, "SceneFileError") {}
};

// Reading a file: where we are (for messages) and references still to resolve.
struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<GameObject*> roots;
    std::vector<std::function<void()>> fixups;
    std::vector<std::string> warnings;
    [[noreturn]] void Fail(const std::string& what) const;
    void Warn(const std::string& what);
    std::string Where() const;
    // Resolves {"id": …} / {"path": …} to an object of this file; fails when not found.
    GameObject* ResolveObject(const Json& spec) const;
    Component* ResolveComponent(const Json& spec, GameObject* go, std::type_index type) const;
};

// Copying a tree: originals to copies.
struct CopyContext {
    std::unordered_map<const Object*, Object*> map;
    template <class T>
    T* Remap(T* p) const {
        if (!p) return p;
        auto it = map.find(static_cast<const Object*>(p));
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(void* obj, const Json& j, LoadContext& ctx)> read;
    std::function<void(const void* src, void* dst, CopyContext& ctx)> copy;
};

// Methods that scene files may bind to events (see PersistentEvent.h): void() or void(T) with
// T an object, a string, an int, a float or a bool.
enum class MethodArgKind { None, Object, String, Int, Float, Bool };
struct MethodArg {
    MethodArgKind kind = MethodArgKind::None;
    Ref<GameObject> object;
    std::string stringValue;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
};
struct MethodInfo {
    std::string name;
    MethodArgKind arg = MethodArgKind::None;
    std::function<void(void* obj, const MethodArg& a)> invoke;
};

namespace detail {
template <class A>
constexpr MethodArgKind MethodArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, GameObject*> || std::is_same_v<D, Ref<GameObject>>) {
        return MethodArgKind::Object;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return MethodArgKind::String;
    } else if constexpr (std::is_same_v<D, bool>) {
        return MethodArgKind::Bool;
    } else if constexpr (std::is_same_v<D, int>) {
        return MethodArgKind::Int;
    } else {
        static_assert(std::is_same_v<D, float>,
                      "bindable methods take an object, a string, an int, a float or a bool");
        return MethodArgKind::Float;
    }
}
template <class A>
std::decay_t<A> MethodArgValue(const MethodArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, GameObject*>) {
        return a.object.get();
    } else if constexpr (std::is_same_v<D, Ref<GameObject>>) {
        return a.object;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return a.stringValue;
    } else if constexpr (std::is_same_v<D, bool>) {
        return a.boolValue;
    } else if constexpr (std::is_same_v<D, int>) {
        return a.intValue;
    } else {
        return a.floatValue;
    }
}
}  // namespace detail

template <class T>
struct EnumNames;  // specialise: static constexpr std::array<std::pair<T, std::string_view>, N> values{…};

template <class S>
struct Record;  // specialise: static void Fields(FieldTable<S>& t);

template <class T>
struct FieldCodec;

template <class T>
class FieldTable {
public:
    template <class F>
    FieldTable& Field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](void* obj, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<T*>(obj)->*member, ctx);
        };
        f.copy = [member](const void* src, void* dst, CopyContext& ctx) {
            auto& d = static_cast<T*>(dst)->*member;
            d = static_cast<const T*>(src)->*member;
            FieldCodec<F>::Fixup(d, ctx);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // A field behind a getter and a setter (for values with side effects).
    template <class V>
    FieldTable& Property(std::string name, V (T::*get)() const, void (T::*set)(V)) {
        using D = std::decay_t<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.read = [set](void* obj, const Json& j, LoadContext& ctx) {
            D v{};
            FieldCodec<D>::Read(j, v, ctx);
            (static_cast<T*>(obj)->*set)(v);
        };
        f.copy = [get, set](const void* src, void* dst, CopyContext& ctx) {
            D v = (static_cast<const T*>(src)->*get)();
            FieldCodec<D>::Fixup(v, ctx);
            (static_cast<T*>(dst)->*set)(v);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // A method that scene files may bind to events by name.
    template <class C>
    FieldTable& Method(std::string name, void (C::*m)()) {
        static_assert(std::is_base_of_v<C, T>);
        methods.push_back({std::move(name), MethodArgKind::None,
                           [m](void* obj, const MethodArg&) { (static_cast<T*>(obj)->*m)(); }});
        return *this;
    }
    template <class C, class A>
    FieldTable& Method(std::string name, void (C::*m)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        methods.push_back({std::move(name), detail::MethodArgKindOf<A>(), [m](void* obj, const MethodArg& a) {
                               (static_cast<T*>(obj)->*m)(detail::MethodArgValue<A>(a));
                           }});
        return *this;
    }
    // Takes over the fields of a registered base record or component type B.
    template <class B>
    FieldTable& Inherit(const std::vector<FieldInfo>& baseFields) {
        for (const FieldInfo& bf : baseFields) {
            FieldInfo f;
            f.name = bf.name;
            auto read = bf.read;
            auto copy = bf.copy;
            f.read = [read](void* obj, const Json& j, LoadContext& ctx) {
                read(static_cast<B*>(static_cast<T*>(obj)), j, ctx);
            };
            f.copy = [copy](const void* src, void* dst, CopyContext& ctx) {
                copy(static_cast<const B*>(static_cast<const T*>(src)), static_cast<B*>(static_cast<T*>(dst)), ctx);
            };
            fields.push_back(std::move(f));
        }
        return *this;
    }
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;    // on the component pointer (Component*)
    std::vector<MethodInfo> methods;  // on the component pointer; a base type's come last
    std::type_index baseType = typeid(void);
    bool baseResolved = false;
    const FieldInfo* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const MethodInfo* FindMethod(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static void Add(TypeInfo info);
    static std::vector<const TypeInfo*> All();
};

// Sets a registered field of a component from a JSON value; false (with an error) when the
// component has no such field or the value does not fit.
bool SetField(Component* c, std::string_view field, const Json& value);

template <class T, class Base = void>
bool RegisterComponent(std::string name, std::function<void(FieldTable<T>&)> describe = {}) {
    static_assert(std::is_base_of_v<Component, T>);
    FieldTable<T> table;
    if (describe) describe(table);
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    // A base type's fields (they take the Component pointer too) are prepended on first
    // lookup, whatever order the registrations ran in.
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        info.baseType = typeid(Base);
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    // Component fields take the Component pointer; the table's accessors take T*.
    for (FieldInfo& f : table.fields) {
        FieldInfo cf;
        cf.name = f.name;
        auto read = f.read;
        auto copy = f.copy;
        cf.read = [read](void* c, const Json& j, LoadContext& ctx) {
            read(static_cast<T*>(static_cast<Component*>(c)), j, ctx);
        };
        cf.copy = [copy](const void* s, void* d, CopyContext& ctx) {
            copy(static_cast<const T*>(static_cast<const Component*>(s)), static_cast<T*>(static_cast<Component*>(d)),
                 ctx);
        };
        info.fields.push_back(std::move(cf));
    }
    for (MethodInfo& m : table.methods) {
        auto invoke = m.invoke;
        info.methods.push_back({m.name, m.arg, [invoke](void* c, const MethodArg& a) {
                                    invoke(static_cast<T*>(static_cast<Component*>(c)), a);
                                }});
    }
    TypeRegistry::Add(std::move(info));
    return true;
}

// Reads a record (a plain struct described by Record<S>) from a JSON object.
template <class S>
void ReadRecord(const Json& j, S& out, LoadContext& ctx);

namespace detail {
template <class S>
const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        FieldTable<S> t;
        Record<S>::Fields(t);
        return t.fields;
    }();
    return fields;
}
template <class T, class = void>
struct HasRecord : std::false_type {};
template <class T>
struct HasRecord<T, std::void_t<decltype(Record<T>::Fields)>> : std::true_type {};
template <class T, class = void>
struct HasEnumNames : std::false_type {};
template <class T>
struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::values)>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
float ReadFloat(const Json& j, LoadContext& ctx);
Vector3 ReadVector(const Json& j, LoadContext& ctx, int minComponents);
Color ReadColor(const Json& j, LoadContext& ctx);
std::string MissingTemplate(const std::string& path);
GameObject* ReadTemplateRef(const Json& j, LoadContext& ctx);
std::shared_ptr<Resource> ReadResourceRef(const Json& j, LoadContext& ctx, std::type_index type);
}  // namespace detail

template <class S>
void ReadRecord(const Json& j, S& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object");
    auto& fields = detail::RecordFields<S>();
    std::string outer = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.field = outer + "." + it.key();
        const FieldInfo* f = nullptr;
        for (auto& x : fields)
            if (x.name == it.key()) f = &x;
        if (!f) ctx.Fail("unknown field");
        f->read(&out, it.value(), ctx);
    }
    ctx.field = outer;
}

template <class T>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) ctx.Fail("expected true or false");
            v = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (j.is_number_integer()) {
                v = static_cast<T>(j.get<long long>());
            } else if (j.is_string()) {
                if constexpr (detail::HasEnumNames<T>::value) {
                    for (auto& [val, nm] : EnumNames<T>::values)
                        if (nm == j.get<std::string>()) {
                            v = val;
                            return;
                        }
                    ctx.Fail("unknown value \"" + j.get<std::string>() + "\"");
                } else {
                    ctx.Fail("expected a number");
                }
            } else {
                ctx.Fail("expected a name or a number");
            }
        } else if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) ctx.Fail("expected an integer");
            v = static_cast<T>(j.get<long long>());
        } else if constexpr (std::is_floating_point_v<T>) {
            v = static_cast<T>(detail::ReadFloat(j, ctx));
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) ctx.Fail("expected a string");
            v = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, Vector2>) {
            v = detail::ReadVector(j, ctx, 2);
        } else if constexpr (std::is_same_v<T, Vector3>) {
            v = detail::ReadVector(j, ctx, 2);
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            v = Quaternion::Euler(detail::ReadVector(j, ctx, 1));
        } else if constexpr (std::is_same_v<T, Color>) {
            v = detail::ReadColor(j, ctx);
        } else if constexpr (std::is_same_v<T, Rect>) {
            if (!j.is_array() || j.size() != 4) ctx.Fail("expected [x, y, width, height]");
            v = Rect(detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx), detail::ReadFloat(j[2], ctx),
                     detail::ReadFloat(j[3], ctx));
        } else if constexpr (detail::IsVector<T>::value) {
            if (!j.is_array()) ctx.Fail("expected an array");
            v.clear();
            v.resize(j.size());
            std::string outer = ctx.field;
            for (size_t i = 0; i < j.size(); ++i) {
                ctx.field = outer + "[" + std::to_string(i) + "]";
                FieldCodec<typename T::value_type>::Read(j[i], v[i], ctx);
            }
            ctx.field = outer;
        } else if constexpr (detail::IsRef<T>::value) {
            ReadRef(j, v, ctx);
        } else if constexpr (detail::IsShared<T>::value) {
            using R = typename T::element_type;
            v = std::dynamic_pointer_cast<R>(detail::ReadResourceRef(j, ctx, typeid(R)));
        } else if constexpr (detail::HasRecord<T>::value) {
            ReadRecord(j, v, ctx);
        } else {
            static_assert(sizeof(T) == 0, "no field codec for this type");
        }
    }
    static void Fixup(T& v, CopyContext& ctx) {
        if constexpr (detail::IsRef<T>::value) {
            v = ctx.Remap(v.get());
        } else if constexpr (detail::IsVector<T>::value) {
            for (auto& e : v) FieldCodec<typename T::value_type>::Fixup(e, ctx);
        } else if constexpr (detail::HasRecord<T>::value) {
            for (auto& f : detail::RecordFields<T>()) {
                T copy = v;
                f.copy(&copy, &v, ctx);
            }
        }
    }

private:
    template <class U>
    static void ReadRef(const Json& j, Ref<U>& v, LoadContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        if (j.is_string()) {
            // A template by resource path (for a component type: that component of its root).
            GameObject* tpl = detail::ReadTemplateRef(j, ctx);
            if (!tpl) return;
            if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Object>) {
                v = tpl;
            } else if constexpr (std::is_same_v<U, Transform>) {
                v = tpl->transform();
            } else {
                v = tpl->GetComponent<U>();
                if (!v) ctx.Fail("the template has no such component");
            }
            return;
        }
        if (!j.is_object()) ctx.Fail("expected a reference {\"id\": …} or {\"path\": …} or a template path");
        Ref<U>* slot = &v;
        Json spec = j;
        LoadContext* c = &ctx;
        // Resolved once the whole file is built; errors still name the object and the field.
        ctx.fixups.push_back([slot, spec, c, path = ctx.objectPath, field = ctx.field] {
            c->objectPath = path;
            c->field = field;
            GameObject* go = c->ResolveObject(spec);
            if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Object>) {
                *slot = go;
            } else if constexpr (std::is_same_v<U, Transform>) {
                *slot = go->transform();
            } else {
                Component* comp = c->ResolveComponent(spec, go, typeid(U));
                U* t = dynamic_cast<U*>(comp);
                if (!t) t = go->GetComponent<U>();
                if (!t) c->Fail("the referenced object has no component of the field's type");
                *slot = t;
            }
        });
    }
};

}  // namespace engine
