#pragma once
// A canvas built in code with a given number of widgets (images, texts, buttons, toggles in
// rows of a vertical layout), for render benchmarks and demos.
#include "engine/core/GameObject.h"

namespace engine::ui {

// Returns the canvas object (a root of the active scene). With `eventSystem` an EventSystem
// object is created too, when the world has none.
GameObject* BuildSampleCanvas(int widgets = 50, bool eventSystem = true);

}  // namespace engine::ui
