/*
 * Finds, loads and caches typed resources below a root folder. A requested path is normalised,
 * resolved to a file by trying the type's registered extensions and then the folder's names.json,
 * and passed to the type's loader. The result is stored by requested path and again by file, so
 * that two names for one file share one object. The loader table is static and common to all
 * stores, while the caches belong to one store. A type's loader must be registered before its
 * first load, because a type without one resolves to nothing.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct LoaderEntry {
    std::vector<std::string> extensions;
    ResourceStore::Loader loader;
};
std::map<std::type_index, LoaderEntry>& Loaders() {
    static std::map<std::type_index, LoaderEntry> l;
    return l;
}

std::string Normalize(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    while (!p.empty() && p.front() == '/')
        p.erase(0, 1);
    return p;
}

bool SafeRelative(const std::string& p) {
    // Resource paths stay inside the resource folder.
    std::stringstream ss(p);
    std::string part;
    // Whole components are compared: "a/../b" is refused, while "a..b" passes.
    while (std::getline(ss, part, '/'))
        if (part == "..") return false;
    return true;
}

// The names.json of a folder: file stem → resource name.
std::string StemFor(const std::filesystem::path& file, const std::vector<std::string>& exts) {
    std::string fn = file.filename().string();
    // The first matching extension wins. The strict size test leaves a file named just ".json"
    // without a stem, and callers take the empty result as no match.
    for (auto& ext : exts)
        if (fn.size() > ext.size() && fn.compare(fn.size() - ext.size(), ext.size(), ext) == 0)
            return fn.substr(0, fn.size() - ext.size());
    return "";
}
}  // namespace

const std::map<std::string, std::string>& ResourceStore::FolderNames(const std::filesystem::path& dir) const {
    // Read once per folder: a damaged file is reported once, not at every look-up.
    auto [it, added] = names_.try_emplace(dir.lexically_normal().string());
    if (!added) return it->second;
    std::ifstream in(dir / "names.json");
    // The empty entry made above stays, so a folder without names.json is not probed again until
    // Clear().
    if (!in) return it->second;
    try {
        auto j = nlohmann::json::parse(in);
        for (auto e = j.begin(); e != j.end(); ++e)
            if (e->is_string()) it->second[e.key()] = e->get<std::string>();
    } catch (const std::exception& e) {
        Debug::LogError((dir / "names.json").string() + ": " + e.what());
    }
    return it->second;
}

void ResourceStore::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    // Registering a type again replaces its extensions and loader.
    Loaders()[type] = {std::move(extensions), std::move(loader)};
}

std::filesystem::path ResourceStore::Resolve(std::type_index type, const std::string& rawPath) const {
    auto it = Loaders().find(type);
    if (it == Loaders().end()) return {};
    std::string path = Normalize(rawPath);
    if (path.empty() || !SafeRelative(path)) return {};
    std::filesystem::path dir = root_ / std::filesystem::path(path).parent_path();
    std::string name = std::filesystem::path(path).filename().string();
    std::error_code ec;
    // Extension order sets the priority when several files share a name. The extension is
    // appended, not substituted, so "v1.2" looks for "v1.2.json". The error code overload makes a
    // file system error count as no match.
    for (auto& ext : it->second.extensions) {
        auto f = dir / (name + ext);
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    // A mapped name (names.json) may differ from the file name.
    const auto& names = FolderNames(dir);
    // Reached only when no file bears the name itself, so real file names win over mapped ones.
    // With {"a_": "a "}, a request for "a " finds "a_.json".
    for (auto& [stem, mapped] : names)
        if (mapped == name)
            for (auto& ext : it->second.extensions) {
                auto f = dir / (stem + ext);
                if (std::filesystem::is_regular_file(f, ec)) return f;
            }
    return {};
}

std::shared_ptr<Resource> ResourceStore::Load(std::type_index type, const std::string& rawPath, bool warn) {
    std::string path = Normalize(rawPath);
    auto key = std::make_pair(type, path);
    if (auto c = cache_.find(key); c != cache_.end()) return c->second;
    auto it = Loaders().find(type);
    std::filesystem::path file = Resolve(type, path);
    if (file.empty() || it == Loaders().end()) {
        if (warn) Debug::LogWarning("Resource not found: '" + rawPath + "'");
        return nullptr;
    }
    // A second name for a loaded file ends here: the new path is added to cache_ and the loader
    // does not run again.
    auto fileKey = std::make_pair(type, file.lexically_normal().string());
    if (auto f = byFile_.find(fileKey); f != byFile_.end()) {
        cache_[key] = f->second;
        return f->second;
    }
    // A template that includes itself (directly or through others) would load for ever.
    if (!loading_.insert(fileKey).second) {
        Debug::LogError("Resource '" + rawPath + "' includes itself (" + file.string() + ")");
        return nullptr;
    }
    std::shared_ptr<Resource> r;
    try {
        r = it->second.loader(file, path);
    } catch (const std::exception& e) {
        Debug::LogError("Resource '" + rawPath + "': " + e.what());
    }
    // Also reached after a caught exception. Without it, the next attempt would be reported as a
    // self-inclusion. Failures are not cached, so each request tries again.
    loading_.erase(fileKey);
    if (!r) return nullptr;
    r->path = path;
    // A name set by the loader is kept; otherwise the mapped name is used, then the file stem.
    if (r->name.empty()) {
        std::string stem = StemFor(file, it->second.extensions);
        const auto& names = FolderNames(file.parent_path());
        auto n = names.find(stem);
        r->name = n != names.end() ? n->second : stem;
    }
    cache_[key] = r;
    byFile_[fileKey] = r;
    return r;
}

std::vector<std::shared_ptr<Resource>> ResourceStore::LoadAll(std::type_index type,
                                                              const std::string& rawFolder) {
    std::vector<std::shared_ptr<Resource>> out;
    auto it = Loaders().find(type);
    std::string folder = Normalize(rawFolder);
    if (it == Loaders().end() || !SafeRelative(folder)) return out;
    std::filesystem::path dir = folder.empty() ? root_ : root_ / folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && !StemFor(e.path(), it->second.extensions).empty())
            files.push_back(e.path());
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::string stem = StemFor(f, it->second.extensions);
        // Rebuilds the path that Load expects: "ui/menu.json" under the root gives "ui" and then
        // "ui/menu". A file directly in the root gives ".", so its stem alone is the path.
        std::string rel = std::filesystem::relative(f.parent_path(), root_, ec).generic_string();
        std::string path = rel.empty() || rel == "." ? stem : rel + "/" + stem;
        if (auto r = Load(type, path, false)) out.push_back(r);
    }
    return out;
}

std::vector<std::shared_ptr<Resource>> ResourceStore::Loaded(std::type_index type) const {
    std::vector<std::shared_ptr<Resource>> out;
    for (auto& [key, r] : byFile_)
        if (key.first == type) out.push_back(r);
    return out;
}

void ResourceStore::UnloadUnused() {
    // A resource is unused when only the two caches hold it (one or more name entries and
    // one file entry).
    std::map<const Resource*, long> cacheRefs;
    // Counts the references the caches hold. A resource loaded under two names has two entries
    // here and one by file: a use_count of 3 means unused, 4 means someone else holds it.
    for (auto& [k, r] : cache_)
        ++cacheRefs[r.get()];
    for (auto& [k, r] : byFile_)
        ++cacheRefs[r.get()];
    // Templates are kept whatever their count, since a raw pointer to their root does not show in
    // it. The set is filled before anything is erased, as erasing changes the counts.
    std::set<const Resource*> unused;
    for (auto& [k, r] : byFile_)
        if (r.use_count() == cacheRefs[r.get()] && !dynamic_cast<TemplateAsset*>(r.get()))
            unused.insert(r.get());
    std::erase_if(cache_, [&](auto& p) { return unused.count(p.second.get()) != 0; });
    std::erase_if(byFile_, [&](auto& p) { return unused.count(p.second.get()) != 0; });
}

// Reaches the store through the current engine, so one must exist before any static Resources
// call.
ResourceStore& Resources::Store() {
    return Engine::Current()->resources;
}
void Resources::UnloadUnusedAssets() {
    Store().UnloadUnused();
}

void RegisterResources() {
    ResourceStore::RegisterLoader(
        typeid(TextAsset), {".json", ".txt", ".xml", ".csv", ".bytes"},
        [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Resource> {
            // Binary mode keeps the bytes as they are, without newline translation.
            std::ifstream in(file, std::ios::binary);
            if (!in) return nullptr;
            auto t = std::make_shared<TextAsset>();
            std::ostringstream ss;
            ss << in.rdbuf();
            t->text = ss.str();
            return t;
        });
}

}  // namespace engine
