// Checks of the scene files and templates: every scene of the build list and every template of
// the resource folder is built the way the engine builds it, without running any hook, and
// must come out without an error or a warning (a warning means a reference that resolves to
// nothing: a missing template, sprite or clip).
#include <algorithm>
#include <fstream>

#include "app/contentcheck/ContentCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace engine {
// The engine's own scene-file builder (trees that never come to life); the scene manager
// uses it the same way.
bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots, std::string& error);
}  // namespace engine

namespace contentcheck {

namespace {

const std::string kTemplateSuffix = ".prefab.json";

// "Scenes/A.json: <message>", without the file name the engine's message may start with.
std::string At(const std::string& where, const std::string& message) {
    std::string file = std::filesystem::path(where).filename().string() + ": ";
    return where + ": " + (message.rfind(file, 0) == 0 ? message.substr(file.size()) : message);
}

std::vector<std::string> BuildList(Context& ctx) {
    std::vector<std::string> names;
    auto file = ctx.ContentDir() / "Scenes" / "BuildList.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ctx.Error("the build list is missing: " + file.string());
        return names;
    }
    try {
        auto j = nlohmann::json::parse(in);
        for (auto& n : j.at("scenes"))
            names.push_back(n.get<std::string>());
    } catch (const std::exception& e) {
        ctx.Error("Scenes/BuildList.json: " + std::string(e.what()));
    }
    return names;
}

void ScenesCheck(Context& ctx) {
    for (auto& name : BuildList(ctx)) {
        std::string where = "Scenes/" + name + ".json";
        auto file = ctx.ContentDir() / "Scenes" / (name + ".json");
        if (!std::filesystem::is_regular_file(file)) {
            ctx.Error(where + " is missing (the build list names it)");
            continue;
        }
        ctx.TakeLog();
        std::vector<engine::GameObject*> roots;
        std::string error;
        bool built = engine::BuildSceneFile(file, roots, error);
        // A fault may be both logged and returned; it is reported once.
        for (auto& m : ctx.TakeLog())
            if (m != error) ctx.Error(At(where, m));
        if (!built) ctx.Error(At(where, error));
        for (auto* r : roots)
            engine::DestroyImmediate(r);
    }
}

void TemplatesCheck(Context& ctx) {
    auto root = ctx.ResourceDir();
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
        std::string file = e.path().filename().string();
        if (!e.is_regular_file() || file.size() <= kTemplateSuffix.size() ||
            file.compare(file.size() - kTemplateSuffix.size(), kTemplateSuffix.size(), kTemplateSuffix) != 0)
            continue;
        std::string rel = std::filesystem::relative(e.path(), root, ec).generic_string();
        paths.push_back(rel.substr(0, rel.size() - kTemplateSuffix.size()));
    }
    std::sort(paths.begin(), paths.end());
    for (auto& path : paths) {
        ctx.TakeLog();
        auto t = engine::Resources::Store().Load(typeid(engine::TemplateAsset), path, false);
        auto log = ctx.TakeLog();
        std::string where = "Resources/" + path + kTemplateSuffix;
        if (!t && log.empty()) ctx.Error(where + " does not load");
        for (auto& m : log)
            ctx.Error(At(where, m));
    }
}

}  // namespace

std::vector<Check> SceneChecks() {
    return {
        {"scenes", "every scene of the build list builds without errors or unresolved references",
         ScenesCheck},
        {"templates", "every template (*.prefab.json) of the resource folder builds without errors",
         TemplatesCheck},
    };
}

}  // namespace contentcheck
