#pragma once
// The resource folder: typed resources loaded by path without extension, cached for the
// world's lifetime. A missing resource is null plus a warning. A folder may hold a
// `names.json` object that maps file names to resource names (names that a file system
// handles badly, such as a significant trailing blank).
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class GameObject;

class Resource {
public:
    virtual ~Resource() = default;
    std::string name;  // resource name (file name without extension, or its mapped name)
    std::string path;  // path in the resource folder, without extension
};

class TextAsset : public Resource {
public:
    std::string text;  // the file's bytes
    const std::string& bytes() const { return text; }
};

// An object template: a tree outside every scene, copied with Instantiate.
class TemplateAsset : public Resource {
public:
    ~TemplateAsset() override;
    GameObject* root = nullptr;
};

class ResourceStore {
public:
    using Loader = std::function<std::shared_ptr<Resource>(const std::filesystem::path& file, const std::string& path)>;

    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
    const std::filesystem::path& Root() const { return root_; }
    std::shared_ptr<Resource> Load(std::type_index type, const std::string& path, bool warn = true);
    std::vector<std::shared_ptr<Resource>> LoadAll(std::type_index type, const std::string& folder);
    // The file that Load would read, or empty.
    std::filesystem::path Resolve(std::type_index type, const std::string& path) const;
    // A folder's names.json (file stem to resource name), read once; empty without one.
    const std::map<std::string, std::string>& FolderNames(const std::filesystem::path& dir) const;
    // Every loaded resource of the type, one per file, ordered by file path.
    std::vector<std::shared_ptr<Resource>> Loaded(std::type_index type) const;
    void UnloadUnused();
    void Clear() {
        cache_.clear();
        byFile_.clear();
        names_.clear();
    }

    // Loaders are registered once per type for their file extensions (".png", ".json"…).
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

private:
    std::filesystem::path root_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Resource>> cache_;
    // The same file reached under two names (file name and mapped name) is one resource.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Resource>> byFile_;
    std::set<std::pair<std::type_index, std::string>> loading_;  // files being loaded now
    mutable std::map<std::string, std::map<std::string, std::string>> names_;
};

class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Store().Load(typeid(T), path));
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& r : Store().LoadAll(typeid(T), folder))
            if (auto t = std::dynamic_pointer_cast<T>(r)) out.push_back(t);
        return out;
    }
    // The template at `path` (a `.prefab.json` file), or null with a warning.
    static GameObject* LoadTemplate(const std::string& path);
    static std::shared_ptr<TextAsset> LoadText(const std::string& path) { return Load<TextAsset>(path); }
    static void UnloadUnusedAssets();
    static ResourceStore& Store();
};

}  // namespace engine
