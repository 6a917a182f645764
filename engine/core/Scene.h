#pragma once
// Scenes and the scene manager: a build list of scene names with indices, loaded from scene
// files, single or additive, synchronously or over frames with progress and an
// allow-activation switch.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;

// A value handle of a loaded (or once loaded) scene.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}
    int handle() const { return handle_; }
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    std::string path() const;
    int buildIndex() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return handle_ == o.handle_; }

private:
    int handle_ = 0;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene s);
    static int sceneCount();
    static Scene GetSceneAt(int i);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByBuildIndex(int index);
    static int sceneCountInBuildSettings();
    static std::string GetSceneNameByBuildIndex(int index);  // empty when out of range
    static int GetBuildIndexByName(const std::string& name);  // -1 when not in the build list

    // Loads at the start of the next frame. False (with an error) for an unknown scene.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Progress rises to 0.9 while reading; activation (allowSceneActivation) finishes it.
    // Null (with an error) for an unknown scene.
    static AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperationPtr UnloadSceneAsync(Scene s);
    static AsyncOperationPtr UnloadSceneAsync(const std::string& name);
    static Scene CreateScene(const std::string& name);
    static void MoveGameObjectToScene(GameObject* go, Scene s);

    static Event<Scene, Scene>& activeSceneChanged();
    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
};

}  // namespace engine
