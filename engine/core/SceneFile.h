#pragma once
// Scene files and templates built from text, for the loaders and the fuzz targets: dormant
// trees (no hooks run, outside every scene) that the caller owns.
#include <string>
#include <vector>

namespace engine {

class GameObject;

// `name` names the file in errors; false with `error`, and nothing is left behind.
bool BuildSceneText(const std::string& text, const std::string& name, std::vector<GameObject*>& roots,
                    std::string& error);
bool BuildTemplateText(const std::string& text, const std::string& name, GameObject*& root,
                       std::string& error);
// Frees a dormant tree.
void DeleteDormantTree(GameObject* g);

}  // namespace engine
