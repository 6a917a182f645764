// Scene files, templates and tree copies: the component registry, the JSON loader that
// builds object trees without running hooks, and the copier behind Instantiate.
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Text.h"

namespace engine {

// With rect set the object must come with a RectTransform, because CopyNode casts to one without a
// check.
GameObject* NewDormantObject(const std::string& name, bool rect, bool asset);
// Frees trees that were never brought to life: those of a failed build and those held by a
// TemplateAsset.
void DeleteDormantTree(GameObject* g);

// ---- registry -----------------------------------------------------------------------

namespace {
// byName owns the entries and byType points into them. Each TypeInfo sits in its own allocation,
// so the pointers handed out stay good while the maps grow. The transparent std::less lets a
// string_view be looked up without building a string.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
Registry& Reg() {
    // Created at the first call, so types can be registered during static initialisation, whatever
    // its order.
    static Registry r;
    return r;
}
// Merges the members of the base type into t, once, at the first lookup. Bases must therefore be
// registered before any type derived from them is looked up.
void ResolveBase(TypeInfo* t) {
    if (t->baseResolved) return;
    t->baseResolved = true;
    if (t->baseType == typeid(void)) return;
    auto it = Reg().byType.find(t->baseType);
    if (it == Reg().byType.end()) return;
    // The base is completed first, so a chain of bases arrives here as one flat list.
    ResolveBase(it->second);
    // Base fields go in front of t's own, base methods behind. With base fields a, b and own field
    // c the list becomes a, b, c.
    t->fields.insert(t->fields.begin(), it->second->fields.begin(), it->second->fields.end());
    t->methods.insert(t->methods.end(), it->second->methods.begin(), it->second->methods.end());
}
}  // namespace

void TypeRegistry::Add(TypeInfo info) {
    auto& r = Reg();
    auto p = std::make_unique<TypeInfo>(std::move(info));
    // Filled while p still owns the entry; the next line hands ownership to byName but the address
    // stays the same.
    r.byType[p->type] = p.get();
    r.byName[p->name] = std::move(p);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return nullptr;
    ResolveBase(it->second.get());
    return it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = Reg();
    auto it = r.byType.find(type);
    if (it == r.byType.end()) return nullptr;
    ResolveBase(it->second);
    return it->second;
}

// Comes out sorted by name, since byName is an ordered map, and with base members merged in.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : Reg().byName) {
        ResolveBase(t.get());
        out.push_back(t.get());
    }
    return out;
}

// Sets one field from code through the same JSON reader that files use. Failures are logged and
// give false, except that a null component or one without type information gives false silently.
bool SetField(Component* c, std::string_view field, const Json& value) {
    if (!c || !c->GetTypeInfo()) return false;
    const FieldInfo* f = c->GetTypeInfo()->FindField(field);
    if (!f) {
        Debug::LogError(c->TypeName() + " has no field " + std::string(field));
        return false;
    }
    // This context holds no objects or ids, so a reference by "id" or "path" that goes through
    // ResolveObject fails here.
    LoadContext ctx;
    ctx.file = "code";
    ctx.objectPath = c->name();
    ctx.field = std::string(field);
    try {
        f->read(c, value, ctx);
        // Readers may put off work to fixups; no later pass follows here, so they run at once.
        for (auto& fix : ctx.fixups)
            fix();
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
        return false;
    }
    return true;
}

// ---- load context -------------------------------------------------------------------

std::string LoadContext::Where() const {
    // Joins whatever is known of the place, for example "level.json: Canvas/Panel: Door.speed";
    // empty parts are left out.
    std::string w = file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!field.empty()) w += ": " + field;
    return w;
}

// Leaves by exception, so callers treat the lines after a failed check as unreachable. BuildText
// and SetField catch it.
void LoadContext::Fail(const std::string& what) const {
    throw SceneFileError(Where() + ": " + what);
}

// For problems the load can survive: the text is logged and kept in warnings, and reading goes on.
void LoadContext::Warn(const std::string& what) {
    std::string m = Where() + ": " + what;
    Debug::LogWarning(m);
    warnings.push_back(m);
}

// An "id" is tried before a "path", and when both are given the path is not looked at. Ids cover
// objects at any depth of the file, while a path starts at one of the roots.
GameObject* LoadContext::ResolveObject(const Json& spec) const {
    if (auto it = spec.find("id"); it != spec.end()) {
        if (!it->is_string()) Fail("reference id must be a string");
        auto f = ids.find(it->get<std::string>());
        if (f == ids.end()) Fail("no object with id \"" + it->get<std::string>() + "\" in this file");
        return f->second;
    }
    if (auto it = spec.find("path"); it != spec.end()) {
        if (!it->is_string()) Fail("reference path must be a string");
        std::string path = it->get<std::string>();
        // "Canvas/Panel/Button" splits into the root name "Canvas" and "Panel/Button" for Find.
        // Without a slash, substr(0, npos) takes the whole text and the root itself is the answer.
        auto slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string::npos) return r;
            // When this root lacks the child, the search goes on, as another root may have the
            // same name.
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        Fail("no object at path \"" + path + "\" in this file");
    }
    Fail("a reference needs \"id\" or \"path\"");
}

// Gives null when the reference names no component, leaving the choice to the caller; a name that
// is unknown or not on the object fails. The match is on the exact type, so a component of a
// derived type does not count, and the first match wins.
Component* LoadContext::ResolveComponent(const Json& spec, GameObject* go, std::type_index) const {
    auto it = spec.find("component");
    if (it == spec.end()) return nullptr;
    if (!it->is_string()) Fail("reference component must be a type name");
    const TypeInfo* t = TypeRegistry::Find(it->get<std::string>());
    if (!t) Fail("unknown component type \"" + it->get<std::string>() + "\"");
    for (auto& c : go->components())
        if (c->GetTypeInfo() == t) return c.get();
    Fail("object \"" + go->name() + "\" has no " + t->name);
}

namespace detail {

float ReadFloat(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    float v = 0;
    if (!AsFloat(j, v)) ctx.Fail("number out of range");
    return v;
}

// Reads a number, an array or an object with x, y and z keys. minComponents applies to the first
// two forms only; an object may give any of the keys.
Vector3 ReadVector(const Json& j, LoadContext& ctx, int minComponents) {
    // A lone number becomes the z part, which suits a 2D rotation: "rotation": 90 reads as (0, 0,
    // 90). Position and scale pass 2 and so never get here with a number.
    if (j.is_number() && minComponents <= 1) return {0, 0, ReadFloat(j, ctx)};
    if (j.is_array()) {
        // An array needs two elements even when minComponents is 1, so [90] is refused although 90
        // is accepted.
        if (static_cast<int>(j.size()) < std::max(2, minComponents) || j.size() > 3)
            ctx.Fail("expected [x, y] or [x, y, z]");
        Vector3 v;
        for (size_t i = 0; i < j.size(); ++i)
            v[static_cast<int>(i)] = ReadFloat(j[i], ctx);
        return v;
    }
    if (j.is_object()) {
        Vector3 v;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "x")
                v.x = ReadFloat(*it, ctx);
            else if (it.key() == "y")
                v.y = ReadFloat(*it, ctx);
            else if (it.key() == "z")
                v.z = ReadFloat(*it, ctx);
            else
                ctx.Fail("unknown vector component \"" + it.key() + "\"");
        }
        return v;
    }
    ctx.Fail("expected a vector");
}

// Takes hex text, with or without "#", or an array of three or four numbers. Array values are used
// as they are, with no range check here.
Color ReadColor(const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Alpha is preset to 255 for the six-digit form: "#ff8000" gives 255, 128, 0, 255.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            // stoul throws when it finds no digits; the catch turns that into an error that names
            // the place in the file.
            try {
                v[i] = static_cast<unsigned>(std::stoul(s.substr(i * 2, 2), nullptr, 16));
            } catch (...) {
                ctx.Fail("bad hex digits in a colour");
            }
        }
        return Color::Bytes(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                            static_cast<int>(v[3]));
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        Color c;
        c.r = ReadFloat(j[0], ctx);
        c.g = ReadFloat(j[1], ctx);
        c.b = ReadFloat(j[2], ctx);
        c.a = j.size() == 4 ? ReadFloat(j[3], ctx) : 1.0f;
        return c;
    }
    ctx.Fail("expected a colour [r, g, b, a] or \"#rrggbbaa\"");
}

// Why a template is not there: a file that failed to build has already said why.
std::string MissingTemplate(const std::string& path) {
    const bool exists = !Resources::Store().Resolve(typeid(TemplateAsset), path).empty();
    return "template \"" + path + (exists ? "\" could not be built" : "\" not found");
}

// Expects j to be a string. An empty path means no template and gives null without a warning; one
// that cannot be loaded warns and gives null.
GameObject* ReadTemplateRef(const Json& j, LoadContext& ctx) {
    std::string path = j.get<std::string>();
    if (path.empty()) return nullptr;
    // The shared pointer is dropped at once, so the root returned below is good only while the
    // store itself keeps the asset. Callers must not delete it.
    auto* tpl = Resources::Store().Load(typeid(TemplateAsset), path, false).get();
    auto* t = dynamic_cast<TemplateAsset*>(tpl);
    if (!t || !t->root) {
        ctx.Warn(MissingTemplate(path));
        return nullptr;
    }
    return t->root;
}

// JSON null and an empty string both mean no resource. A missing resource is only a warning and
// leaves null, while a value of another kind fails the load.
std::shared_ptr<Resource> ReadResourceRef(const Json& j, LoadContext& ctx, std::type_index type) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) ctx.Fail("expected a resource path");
    std::string path = j.get<std::string>();
    if (path.empty()) return nullptr;
    auto r = Resources::Store().Load(type, path, false);
    if (!r) ctx.Warn("resource \"" + path + "\" not found");
    return r;
}

}  // namespace detail

// ---- building trees -----------------------------------------------------------------

namespace {
// Far beyond what any scene needs; a deeper file (damaged or hostile) would overflow the
// stack. Objects count across the templates they copy, as the build recurses through them.
constexpr int kMaxObjectDepth = 100;
// Bounds template loads that are open inside one another: the loader in RegisterSceneFile lets 16
// through and refuses the next.
constexpr int kMaxTemplateDepth = 16;
// Kept per thread so that loads on different threads do not add up. Starting a template does not
// reset the object count: one first used at depth 40 has 60 levels left.
thread_local int g_objectDepth = 0, g_templateDepth = 0;

// Counts down in the destructor, so the depth is also right again after Fail has thrown through
// several levels. Copying is forbidden because a copy would count down twice.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};
}  // namespace

// Builds and copies trees by writing the objects' members directly instead of through setters, so
// nothing reacts to a tree that is still half made. Files go through BuildText and Build, copies
// through CopyTree, and Instantiate also puts its copy in a scene and wakes it.
class SceneLoaderImpl {
public:
    // Each object stores its scene handle itself, so the whole tree has to be changed along with
    // its root.
    static void SetScene(GameObject* root, int handle) {
        root->Walk(true, [handle](const GameObject* g) {
            const_cast<GameObject*>(g)->sceneHandle_ = handle;
            return true;
        });
    }

    // Sets both ends of the link and leaves the child's local values alone. The child must have no
    // parent yet, since it is not taken out of an old one.
    static void LinkChild(GameObject* parent, GameObject* child) {
        child->transform_->parent_ = parent->transform_;
        parent->transform_->children_.push_back(child->transform_);
    }

    // Writes only the keys present, in the iteration order of j; where two keys set the same
    // member, such as "anchor" and "anchorMin", the later one wins. The rectangle keys exist only
    // on a RectTransform and count as unknown elsewhere.
    static void ReadTransform(const Json& j, GameObject* g, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object");
        Transform* t = g->transform_;
        auto* rt = dynamic_cast<RectTransform*>(t);
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx.field = it.key();
            const std::string& k = it.key();
            const Json& v = *it;
            if (k == "position")
                t->localPosition_ = detail::ReadVector(v, ctx, 2);
            else if (k == "rotation")
                t->localRotation_ = Quaternion::Euler(detail::ReadVector(v, ctx, 1));
            else if (k == "scale") {
                // A single number scales x and y and leaves depth alone: 2 gives (2, 2, 1).
                if (v.is_number()) {
                    const float f = detail::ReadFloat(v, ctx);
                    t->localScale_ = Vector3(f, f, 1);
                } else {
                    Vector3 s = detail::ReadVector(v, ctx, 2);
                    // A two-element array has no z, and the scale there has to be neutral: [2, 3]
                    // becomes (2, 3, 1).
                    if (!v.is_array() || v.size() == 2) s.z = 1;
                    t->localScale_ = s;
                }
            } else if (rt && k == "anchorMin")
                rt->anchorMin_ = detail::ReadVector(v, ctx, 2);
            else if (rt && k == "anchorMax")
                rt->anchorMax_ = detail::ReadVector(v, ctx, 2);
            else if (rt && k == "anchor")
                rt->anchorMin_ = rt->anchorMax_ = detail::ReadVector(v, ctx, 2);
            else if (rt && k == "stretch") {
                if (!v.is_boolean()) ctx.Fail("expected true or false");
                // True makes the rectangle fill its parent, with anchors at opposite corners and
                // no extra size. False changes nothing.
                if (v.get<bool>()) {
                    rt->anchorMin_ = {0, 0};
                    rt->anchorMax_ = {1, 1};
                    rt->sizeDelta_ = {0, 0};
                }
            } else if (rt && k == "pivot")
                rt->pivot_ = detail::ReadVector(v, ctx, 2);
            else if (rt && (k == "anchoredPosition" || k == "pos"))
                rt->anchoredPosition_ = detail::ReadVector(v, ctx, 2);
            else if (rt && (k == "sizeDelta" || k == "size"))
                rt->sizeDelta_ = detail::ReadVector(v, ctx, 2);
            else if (rt && k == "z")
                rt->localPosition_.z = detail::ReadFloat(v, ctx);
            else
                ctx.Fail("unknown transform key");
        }
        // Cleared so that later errors on this object do not name the last key read here.
        ctx.field.clear();
        // The local values were written past the setters, so the flag has to be set by hand.
        t->dirty_ = true;
    }

    // Serves both component entries and "set" overrides. A field the type does not know fails the
    // load, so a misspelled name is not passed over.
    static void ReadComponentFields(const Json& j, Component* c, const TypeInfo* type, LoadContext& ctx) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Already used by Build to create the component.
            if (it.key() == "type") continue;
            ctx.field = type->name + "." + it.key();
            // Handled apart from the registered fields because it belongs to the component itself
            // and works for every type.
            if (it.key() == "enabled") {
                if (!it->is_boolean()) ctx.Fail("expected true or false");
                c->enabled_ = it->get<bool>();
                continue;
            }
            const FieldInfo* f = type->FindField(it.key());
            if (!f) ctx.Fail("unknown field");
            f->read(c, *it, ctx);
        }
        ctx.field.clear();
    }

    static GameObject* Build(const Json& j, LoadContext& ctx, GameObject* parent, bool asset,
                             std::vector<GameObject*>& built) {
        // Creates one object and then its children by recursion. Settings are applied in a fixed
        // order whatever the file's order: own keys, components, overrides, children.
        if (!j.is_object()) ctx.Fail("expected an object");
        DepthGuard depth(g_objectDepth);
        if (g_objectDepth > kMaxObjectDepth)
            ctx.Fail("objects nested more than " + std::to_string(kMaxObjectDepth) + " deep");
        std::string parentPath = ctx.objectPath;
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) ctx.Fail("\"name\" must be a string");
            name = it->get<std::string>();
        }
        // Grows with the nesting, as in "Canvas/Panel", so errors can say where they arose. The
        // parent's path is put back at the end for the next sibling.
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        GameObject* g = nullptr;
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) ctx.Fail("\"template\" must be a resource path");
            GameObject* tpl = detail::ReadTemplateRef(*it, ctx);
            // A template that an object is built from is required, so the load fails here, while
            // an ordinary field reference gets by with the warning.
            if (!tpl) ctx.Fail(detail::MissingTemplate(it->get<std::string>()));
            // A context of its own for each copy keeps references inside the template pointing
            // into this copy, even if the same template is used many times.
            CopyContext cc;
            g = CopyTree(tpl, asset, cc);
            // Without a "name" the object keeps the template's name.
            if (j.contains("name")) g->name_ = name;
        } else {
            g = NewDormantObject(name, j.contains("rect"), asset);
        }
        // Done before anything else is read, so that a later failure finds the object either under
        // its parent or in built, and BuildText can free it. Only roots go into built.
        if (parent)
            LinkChild(parent, g);
        else
            built.push_back(g);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = *it;
            // These have an order of their own and are handled before or after this loop.
            if (k == "name" || k == "template" || k == "children" || k == "components" || k == "set")
                continue;
            if (k == "id") {
                if (!v.is_string()) ctx.Fail("\"id\" must be a string");
                // Ids are unique within one file. A template's own ids stay in the LoadContext of
                // its file, so copying it twice causes no clash.
                if (!ctx.ids.emplace(v.get<std::string>(), g).second)
                    ctx.Fail("duplicate id \"" + v.get<std::string>() + "\"");
            } else if (k == "active") {
                if (!v.is_boolean()) ctx.Fail("\"active\" must be true or false");
                g->activeSelf_ = v.get<bool>();
            } else if (k == "tag") {
                if (!v.is_string()) ctx.Fail("\"tag\" must be a string");
                g->tag = v.get<std::string>();
            } else if (k == "layer") {
                int layer = -1;
                if (!AsInt(v, layer) || layer < 0 || layer > 31)
                    ctx.Fail("\"layer\" must be an integer 0..31");
                g->layer = layer;
            } else if (k == "transform" || k == "rect") {
                // Can fail only for a template copy, since a new object was given a RectTransform
                // as soon as "rect" was present.
                if (k == "rect" && !dynamic_cast<RectTransform*>(g->transform_))
                    ctx.Fail("\"rect\" on an object whose template has a plain transform");
                ReadTransform(v, g, ctx);
            } else {
                ctx.Fail("unknown key \"" + k + "\"");
            }
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) ctx.Fail("\"components\" must be an array");
            for (const Json& cj : *it) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    ctx.Fail("a component needs a \"type\" name");
                std::string typeName = cj["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::Find(typeName);
                if (!type) ctx.Fail("unknown component type \"" + typeName + "\"");
                // Transform and RectTransform are registered without a create function, so listing
                // one as a component ends here.
                if (!type->create)
                    ctx.Fail("component type \"" + typeName + "\" cannot be created from a file");
                auto c = type->create();
                c->type_ = type;
                // The pointer is taken before ownership moves to the object. Fields are read after
                // attaching, so if one fails the component is freed with the tree.
                Component* raw = c.get();
                g->AttachComponent(std::move(c), type->type);
                ReadComponentFields(cj, raw, type, ctx);
            }
        }
        // Runs before the children listed in this object are built, so override paths reach only
        // children that came with the template. Components added just above can be overridden too.
        if (auto it = j.find("set"); it != j.end()) ApplyOverrides(*it, g, ctx);
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) ctx.Fail("\"children\" must be an array");
            for (const Json& cj : *it)
                Build(cj, ctx, g, asset, built);
        }
        ctx.objectPath = parentPath;
        return g;
    }

    // "set": {"Child/Path": {"TypeName": {field: value}}} — "" is the object itself.
    static void ApplyOverrides(const Json& j, GameObject* g, LoadContext& ctx) {
        // An unknown child, type or component fails the load, so overrides that no longer fit a
        // changed template are noticed.
        if (!j.is_object()) ctx.Fail("\"set\" must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            GameObject* target = g;
            if (!it.key().empty()) {
                Transform* t = g->transform_->Find(it.key());
                if (!t) ctx.Fail("\"set\": no child \"" + it.key() + "\"");
                target = t->gameObject();
            }
            if (!it->is_object()) ctx.Fail("\"set\" entries must be objects");
            for (auto ct = it->begin(); ct != it->end(); ++ct) {
                // "active", "transform" and "rect" are tested before the type lookup and so take
                // precedence over component types of those names.
                if (ct.key() == "active") {
                    if (!ct->is_boolean()) ctx.Fail("\"active\" must be true or false");
                    target->activeSelf_ = ct->get<bool>();
                    continue;
                }
                if (ct.key() == "transform" || ct.key() == "rect") {
                    ReadTransform(*ct, target, ctx);
                    continue;
                }
                const TypeInfo* type = TypeRegistry::Find(ct.key());
                if (!type) ctx.Fail("\"set\": unknown component type \"" + ct.key() + "\"");
                Component* comp = nullptr;
                // The loop runs to the end, so of several components of this type the last one
                // gets the values.
                for (auto& c : target->components_)
                    if (c->type_ == type) comp = c.get();
                if (!comp) ctx.Fail("\"set\": \"" + target->name_ + "\" has no " + ct.key());
                ReadComponentFields(*ct, comp, type, ctx);
            }
        }
    }

    // Copies a tree without running hooks; ctx maps every original to its copy.
    static GameObject* CopyTree(const GameObject* src, bool asset, CopyContext& ctx) {
        // Copying takes two passes. The first makes all objects and components and fills ctx; the
        // second copies the fields. A field of the first child may refer to the second child,
        // whose copy does not exist until the first pass is over.
        std::vector<std::pair<const Component*, Component*>> pairs;
        GameObject* root = CopyNode(src, asset, ctx, pairs);
        for (auto& [from, to] : pairs)
            for (const FieldInfo& f : from->type_->fields)
                f.copy(from, to, ctx);
        return root;
    }

    static GameObject* CopyNode(const GameObject* src, bool asset, CopyContext& ctx,
                                std::vector<std::pair<const Component*, Component*>>& pairs) {
        auto* srt = dynamic_cast<const RectTransform*>(src->transform_);
        GameObject* g = NewDormantObject(src->name_, srt != nullptr, asset);
        g->activeSelf_ = src->activeSelf_;
        g->tag = src->tag;
        g->layer = src->layer;
        Transform* t = g->transform_;
        t->localPosition_ = src->transform_->localPosition_;
        t->localRotation_ = src->transform_->localRotation_;
        t->localScale_ = src->transform_->localScale_;
        if (srt) {
            // Needs no check, because NewDormantObject was asked for a rectangle exactly when the
            // source has one.
            auto* rt = static_cast<RectTransform*>(t);
            rt->anchorMin_ = srt->anchorMin_;
            rt->anchorMax_ = srt->anchorMax_;
            rt->pivot_ = srt->pivot_;
            rt->anchoredPosition_ = srt->anchoredPosition_;
            rt->sizeDelta_ = srt->sizeDelta_;
        }
        // Object and transform are mapped separately, since a field may refer to either.
        ctx.map[src] = g;
        ctx.map[src->transform_] = t;
        // Starts at 1 because slot 0 holds the transform, which already exists and was filled
        // above.
        for (size_t i = 1; i < src->components_.size(); ++i) {
            const Component* c = src->components_[i].get();
            if (!c->type_ || !c->type_->create) {
                Debug::LogWarning("'" + src->name_ + "': a component of an unregistered type is not copied");
                continue;
            }
            auto copy = c->type_->create();
            copy->type_ = c->type_;
            // Not among the registered fields, so the second pass would miss it.
            copy->enabled_ = c->enabled_;
            Component* raw = copy.get();
            g->AttachComponent(std::move(copy), c->type_->type);
            ctx.map[c] = raw;
            // Fields wait for the second pass in CopyTree.
            pairs.emplace_back(c, raw);
        }
        for (Transform* ch : src->transform_->children_) {
            GameObject* cc = CopyNode(ch->gameObject(), asset, ctx, pairs);
            LinkChild(g, cc);
        }
        return g;
    }

    // Called only when fields and references are complete, so the hooks can build on them.
    static void AfterDeserialize(const std::vector<GameObject*>& roots) {
        for (GameObject* r : roots)
            r->Walk(true, [](const GameObject* g) {
                for (auto& c : g->components_)
                    Guarded([&] { c->OnAfterDeserialize(); });
                return true;
            });
    }

    static GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays,
                                   CopyContext& ctx) {
        if (!original) {
            Debug::LogError("The object you want to instantiate is null.");
            return nullptr;
        }
        Engine* e = Engine::Current();
        // Passing false makes the copy an ordinary object even when the original belongs to a
        // template.
        GameObject* copy = CopyTree(original, false, ctx);
        // The hooks run while the copy still has no parent and no scene.
        AfterDeserialize({copy});
        Transform* t = copy->transform();
        // A parent inside a template is not accepted; the copy then becomes a root of the active
        // scene, with a warning.
        if (parent && !parent->gameObject()->isAsset()) {
            LinkChild(parent->gameObject(), copy);
            SetScene(copy, parent->gameObject()->sceneHandle_);
            // World values can be set only after linking, since they are converted relative to the
            // new parent. Otherwise the copy keeps the original's local values.
            if (worldPositionStays) {
                Transform* ot = original->transform();
                t->SetPosition(ot->position());
                t->SetRotation(ot->rotation());
            }
        } else {
            if (parent) Debug::LogWarning("Instantiate: a template cannot be the parent of a scene object");
            Transform* ot = original->transform();
            // A root's local values are its world values, so the original's world place is stored
            // directly. An original at local x 5 under a plain parent at x 10 gives a root at x
            // 15. A RectTransform keeps its own layout values instead.
            if (!dynamic_cast<RectTransform*>(t)) {
                t->localPosition_ = ot->position();
                t->localRotation_ = ot->rotation();
            }
            e->AttachRoot(copy, e->activeScene);
        }
        t->dirty_ = false;
        t->MarkDirty();
        // Comes last, so the copy already has its parent and scene when it wakes.
        e->BringToLife({copy});
        return copy;
    }

    // Parses a file into dormant trees; on any error nothing is left behind.
    static bool BuildFile(const std::filesystem::path& file, const char* listKey, bool asset,
                          std::vector<GameObject*>& roots, std::string& error) {
        // Messages use the bare file name; the full path appears only when the file cannot be
        // opened.
        const std::string name = file.filename().string();
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = name + ": cannot open " + file.string();
            return false;
        }
        // Reading the whole file first is much faster than parsing from the stream.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return BuildText(text, name, listKey, asset, roots, error);
    }

    // Parses a file's text into dormant trees; on any error nothing is left behind.
    static bool BuildText(const std::string& text, const std::string& name, const char* listKey, bool asset,
                          std::vector<GameObject*>& roots, std::string& error) {
        LoadContext ctx;
        ctx.file = name;
        // Roots collect here and reach the caller's list only on success, so entries already in
        // roots are untouched by a failure.
        std::vector<GameObject*> built;
        try {
            Json j;
            try {
                j = Json::parse(text);
            } catch (const Json::parse_error& e) {
                // Rethrown as the loader's own error with the file name in front and the parser's
                // message shortened.
                throw SceneFileError(ctx.file + ": not valid JSON: " + Excerpt(e.what(), 300));
            }
            if (!j.is_object()) ctx.Fail("the file must hold a JSON object");
            if (!j.contains("format") || !j["format"].is_number_integer())
                ctx.Fail("missing \"format\" version");
            // Checked before anything is built. AsInt refuses an integer it cannot represent, and
            // that too is reported as unsupported.
            if (int format = 0; !AsInt(j["format"], format) || format != 1)
                ctx.Fail("unsupported format version " + j["format"].dump());
            // The key also selects the layout: "root" holds one object, otherwise an "objects"
            // array holds any number, including none.
            if (std::string(listKey) == "root") {
                if (!j.contains("root")) ctx.Fail("a template needs a \"root\" object");
                Build(j["root"], ctx, nullptr, asset, built);
            } else {
                if (!j.contains("objects") || !j["objects"].is_array())
                    ctx.Fail("a scene needs an \"objects\" array");
                for (const Json& o : j["objects"]) {
                    // Lets lookups made during the build find the roots finished so far; the third
                    // object sees the first two.
                    ctx.roots = built;
                    Build(o, ctx, nullptr, asset, built);
                }
            }
            // All objects exist now, so references put off to fixups can point at any of them,
            // including ones that come later in the file.
            ctx.roots = built;
            ctx.objectPath.clear();
            ctx.field.clear();
            for (auto& f : ctx.fixups)
                f();
        } catch (const std::exception& e) {
            // Deleting the roots is enough, as each child is linked under one of them.
            for (GameObject* g : built)
                DeleteDormantTree(g);
            error = e.what();
            return false;
        }
        // Follows the fixups, so the hooks see resolved references.
        AfterDeserialize(built);
        roots.insert(roots.end(), built.begin(), built.end());
        return true;
    }
};

// On success the caller owns the new roots, which are still dormant and belong to no scene yet.
bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots, std::string& error) {
    return SceneLoaderImpl::BuildFile(file, "objects", false, roots, error);
}

bool BuildSceneText(const std::string& text, const std::string& name, std::vector<GameObject*>& roots,
                    std::string& error) {
    return SceneLoaderImpl::BuildText(text, name, "objects", false, roots, error);
}

bool BuildTemplateText(const std::string& text, const std::string& name, GameObject*& root,
                       std::string& error) {
    std::vector<GameObject*> roots;
    if (!SceneLoaderImpl::BuildText(text, name, "root", true, roots, error)) return false;
    // A template has a single root, so only the first entry matters. On failure root keeps its old
    // value.
    root = roots.empty() ? nullptr : roots[0];
    return root != nullptr;
}

bool BuildTemplateFile(const std::filesystem::path& file, GameObject*& root, std::string& error) {
    std::vector<GameObject*> roots;
    if (!SceneLoaderImpl::BuildFile(file, "root", true, roots, error)) return false;
    root = roots.empty() ? nullptr : roots[0];
    return root != nullptr;
}

// The asset owns the tree, so root pointers obtained from ReadTemplateRef or LoadTemplate end with
// it.
TemplateAsset::~TemplateAsset() {
    DeleteDormantTree(root);
}

void RegisterSceneFile() {
    TypeInfo t;
    t.name = "Transform";
    t.type = typeid(Transform);
    // Add takes a copy, so t can be changed and registered again. No create function is set:
    // references may name these types, but files cannot add them as components.
    TypeRegistry::Add(t);
    t.name = "RectTransform";
    t.type = typeid(RectTransform);
    TypeRegistry::Add(t);
    ResourceStore::RegisterLoader(
        typeid(TemplateAsset), {".prefab.json"},
        [](const std::filesystem::path& file, const std::string& path) -> std::shared_ptr<Resource> {
            auto t = std::make_shared<TemplateAsset>();
            // Building this template can load others through ReadTemplateRef and come back here,
            // so the guard counts loads nested in one another, not loads in total.
            DepthGuard depth(g_templateDepth);
            if (g_templateDepth > kMaxTemplateDepth) {
                Debug::LogError(file.filename().string() + ": templates nested more than " +
                                std::to_string(kMaxTemplateDepth) + " deep (" + file.string() + ")");
                return nullptr;
            }
            std::string error;
            if (!BuildTemplateFile(file, t->root, error)) {
                // The cause is logged here; the file that asked for the template then reports only
                // that it could not be built.
                Debug::LogError(error);
                return nullptr;
            }
            return t;
        });
}

// The tree stays the asset's property and serves as a source for Instantiate. Null when it cannot
// be loaded.
GameObject* Resources::LoadTemplate(const std::string& path) {
    auto t = std::dynamic_pointer_cast<TemplateAsset>(Store().Load(typeid(TemplateAsset), path));
    return t ? t->root : nullptr;
}

// ---- Instantiate --------------------------------------------------------------------

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    CopyContext ctx;
    return SceneLoaderImpl::Instantiate(original, parent, worldPositionStays, ctx);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    CopyContext ctx;
    // Passes false because the place is overwritten anyway. Both values are in world space and are
    // set once the copy has its parent.
    GameObject* g = SceneLoaderImpl::Instantiate(original, parent, false, ctx);
    if (g) {
        g->transform()->SetPosition(position);
        g->transform()->SetRotation(rotation);
    }
    return g;
}

// Copies the whole object the component sits on, children included, and returns the matching
// component of the copy.
Component* InstantiateComponent(const Component* component, Transform* parent, bool worldPositionStays) {
    if (!component) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    CopyContext ctx;
    SceneLoaderImpl::Instantiate(component->gameObject(), parent, worldPositionStays, ctx);
    // CopyNode recorded each original with its copy in ctx, so the match stays exact even when the
    // object has several components of one type.
    return static_cast<Component*>(ctx.Remap(const_cast<Component*>(component)));
}

}  // namespace engine
