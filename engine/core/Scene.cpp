/*
 * Turns small integer scene handles into answers about the running engine's scenes and puts load
 * and unload requests in its queue. A handle is looked up again at each property call, so one
 * whose scene is gone yields empty defaults instead of a dangling pointer. Loading and unloading
 * do nothing on the spot: they check the request, append an entry to the engine's loadOps and hand
 * back the operation object shared with that entry. The engine's persistent scene is hidden from
 * counting, indexing and name lookup, and can be neither activated nor unloaded.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Dereferences the current engine without a check, so everything below needs a running Engine.
static Engine& E() { return *Engine::Current(); }

bool Scene::IsValid() const { return handle_ != 0 && E().FindScene(handle_) != nullptr; }
bool Scene::isLoaded() const {
    auto* s = E().FindScene(handle_);
    return s && s->loaded;
}
std::string Scene::name() const {
    auto* s = E().FindScene(handle_);
    return s ? s->name : "";
}
std::string Scene::path() const {
    auto* s = E().FindScene(handle_);
    return s ? s->path : "";
}
int Scene::buildIndex() const {
    auto* s = E().FindScene(handle_);
    return s ? s->buildIndex : -1;
}
int Scene::rootCount() const {
    auto* s = E().FindScene(handle_);
    return s ? static_cast<int>(s->roots.size()) : 0;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    auto* s = E().FindScene(handle_);
    return s ? s->roots : std::vector<GameObject*>{};
}

Scene SceneManager::GetActiveScene() { return Scene(E().activeScene); }

// Needs a loaded scene other than the persistent one. Choosing the scene that is already active
// succeeds without raising the event.
bool SceneManager::SetActiveScene(Scene s) {
    Engine& e = E();
    auto* d = e.FindScene(s.handle());
    if (!d || !d->loaded || s.handle() == e.dontDestroyScene) return false;
    if (e.activeScene == s.handle()) return true;
    Scene old(e.activeScene);
    // Stored before the event is raised, so listeners that call GetActiveScene already get the new
    // scene.
    e.activeScene = s.handle();
    e.activeSceneChanged.Invoke(old, s);
    return true;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& s : E().scenes)
        if (s->handle != E().dontDestroyScene) ++n;
    return n;
}

// Indices match sceneCount because both skip the persistent scene. With scenes A, persistent, B,
// index 1 passes A at n = 0, skips the second and returns B. A negative or too large index matches
// nothing and gives the invalid Scene.
Scene SceneManager::GetSceneAt(int i) {
    int n = 0;
    for (auto& s : E().scenes) {
        if (s->handle == E().dontDestroyScene) continue;
        if (n++ == i) return Scene(s->handle);
    }
    return Scene();
}

// An exact match anywhere in the list beats an earlier one that differs in case; among equals the
// first in the list wins.
Scene SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : E().scenes)
        if (s->name == name && s->handle != E().dontDestroyScene) return Scene(s->handle);
    // Then ignoring case, as loading does.
    for (auto& s : E().scenes)
        if (s->handle != E().dontDestroyScene && s->name.size() == name.size() &&
            std::equal(s->name.begin(), s->name.end(), name.begin(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return Scene(s->handle);
    return Scene();
}

// Scenes made by CreateScene carry index -1, so without the test for a negative index a lookup of
// -1 would return one of them.
Scene SceneManager::GetSceneByBuildIndex(int index) {
    for (auto& s : E().scenes)
        if (s->buildIndex == index && index >= 0) return Scene(s->handle);
    return Scene();
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(E().BuildList().size()); }

std::string SceneManager::GetSceneNameByBuildIndex(int index) {
    auto& l = E().BuildList();
    return index >= 0 && index < static_cast<int>(l.size()) ? l[static_cast<size_t>(index)] : "";
}

// Returns the first exact match, else the first ignoring case: with a list of "Menu", "menu", the
// name "menu" gives 1 and "MENU" gives 0.
int SceneManager::GetBuildIndexByName(const std::string& name) {
    auto& l = E().BuildList();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    // Names also match ignoring case, as on the phone's file systems.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::string n = lower(name);
    for (size_t i = 0; i < l.size(); ++i)
        if (lower(l[i]) == n) return static_cast<int>(i);
    return -1;
}

// The index must already be checked against the build list, since it is used here unchecked.
static AsyncOperationPtr QueueLoad(int index, LoadSceneMode mode) {
    Engine& e = E();
    Engine::LoadOp op;
    op.name = e.BuildList()[static_cast<size_t>(index)];
    op.buildIndex = index;
    op.mode = mode;
    op.op = std::make_shared<AsyncOperation>();
    // Taken before op is moved into the queue, which leaves op.op empty.
    auto result = op.op;
    e.loadOps.push_back(std::move(op));
    return result;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    int index = GetBuildIndexByName(name);
    if (index < 0) {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been added to the build list or the name is "
                        "misspelled.");
        return nullptr;
    }
    return QueueLoad(index, mode);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded.");
        return nullptr;
    }
    return QueueLoad(buildIndex, mode);
}

// Not async: read and activated in the same (next) frame.
bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    // A successful call has just appended its entry, so back() below is that entry and no other.
    if (!LoadSceneAsync(name, mode)) return false;
    E().loadOps.back().immediate = true;
    return true;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (!LoadSceneAsync(buildIndex, mode)) return false;
    E().loadOps.back().immediate = true;
    return true;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene s) {
    Engine& e = E();
    if (!s.IsValid() || s.handle() == e.dontDestroyScene) {
        Debug::LogError("Scene to unload is invalid");
        return nullptr;
    }
    // At least one scene besides the persistent one has to remain.
    if (sceneCount() <= 1) {
        Debug::LogWarning("Unloading the last loaded scene '" + s.name() + "' is not supported");
        return nullptr;
    }
    Engine::LoadOp op;
    op.unload = true;
    op.unloadHandle = s.handle();
    op.op = std::make_shared<AsyncOperation>();
    auto result = op.op;
    e.loadOps.push_back(std::move(op));
    return result;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
    // An unknown name becomes a Scene with handle 0, which the other overload rejects with an
    // error.
    return UnloadSceneAsync(GetSceneByName(name));
}

Scene SceneManager::CreateScene(const std::string& name) {
    // The lookup also ignores case, so "Arena" cannot be created while "arena" exists.
    if (GetSceneByName(name).IsValid()) {
        Debug::LogError("A scene named '" + name + "' already exists");
        return Scene();
    }
    return Scene(E().NewScene(name, -1).handle);
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene s) {
    Engine& e = E();
    // Only roots can move, as scenes list just their roots; a child, a null object or an invalid
    // scene is ignored silently.
    if (!go || go->transform()->parent() || !s.IsValid()) return;
    e.DetachRoot(go);
    e.AttachRoot(go, s.handle());
}

Event<Scene, Scene>& SceneManager::activeSceneChanged() { return E().activeSceneChanged; }
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return E().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return E().sceneUnloaded; }

}  // namespace engine
