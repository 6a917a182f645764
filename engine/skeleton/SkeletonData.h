#pragma once
// Skeleton data ("<path>.skel.json"): bones, slots with sprite attachments, and named
// animations, shared by every skeleton that uses it.
//
//   { "bones": [ {"name": "root"},
//                {"name": "hand", "parent": "root", "x": 0, "y": 0.4, "rotation": 0, "scaleX": 1, "scaleY":
//                1} ],
//     "slots": [ {"name": "palm", "bone": "hand", "attachment": "open", "color": [1, 1, 1, 1]} ],
//     "attachments": [ {"slot": "palm", "name": "open", "sprite": "Finger/Open", "width": 1.2,
//     "height": 1.6},
//                      {"slot": "palm", "name": "pressed", "sprite": "Finger/Pressed", "x": 0, "y": -0.1,
//                       "rotation": 0, "scaleX": 1, "scaleY": 1} ],
//     "animations": [ {"name": "Tap", "duration": 0.8,
//                      "timelines": [ {"bone": "hand", "type": "rotate", "keys": [[0, 0], [0.4, -15], [0.8,
//                      0]]},
//                                     {"bone": "hand", "type": "translate", "keys": [[0, 0, 0], [0.4, 0,
//                                     -0.2]]},
//                                     {"bone": "hand", "type": "scale", "stepped": true, "keys": [[0, 1,
//                                     1]]},
//                                     {"slot": "palm", "type": "attachment", "keys": [[0, "open"], [0.4,
//                                     "pressed"]]},
//                                     {"slot": "palm", "type": "color", "keys": [[0, [1, 1, 1, 1]], [0.8,
//                                     "#ffffff80"]]} ],
//                      "events": [ {"time": 0.4, "name": "touch"} ] } ] }
//
// Bones list parents before children; x, y, width and height are world units of the object.
// Animation keys are relative to the setup pose: rotate and translate add to it, scale
// multiplies it. Keys interpolate linearly unless the timeline is "stepped"; attachment keys
// always step (null or "" hides the slot). An animation lasts "duration" or, without it, until
// its last key or event. A region without width/height takes its sprite's size.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace engine {

class Sprite;

struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonData : public Resource {
public:
    struct Bone {
        std::string name;
        int parent = -1;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct Region {
        std::string slotName, name, sprite;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        float width = 0, height = 0;  // 0: the sprite's size
        // The sprite, loaded on first draw (shared data, so cached here).
        mutable std::shared_ptr<Sprite> loaded;
        mutable bool tried = false;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string attachment;  // shown in the setup pose ("" for none)
        Color color = Color::white();
        std::vector<Region> regions;
        const Region* FindRegion(const std::string& n) const;
    };
    enum class TimelineType { Rotate, Translate, Scale, Attachment, Color };
    struct Timeline {
        TimelineType type = TimelineType::Rotate;
        int target = 0;  // bone or slot index
        bool stepped = false;
        std::vector<float> times;
        std::vector<float> values;       // per key: 1 (rotate), 2 (translate, scale) or 4 (colour)
        std::vector<std::string> names;  // attachment keys
        int Stride() const;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<Timeline> timelines;
        std::vector<SkeletonEvent> events;  // ascending time
    };

    std::vector<Bone> bones;
    std::vector<Slot> slots;  // in draw order
    std::vector<Animation> animations;

    const Animation* FindAnimation(const std::string& name) const;
    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;

    // Throws an Exception naming `where` and the bad element.
    static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& j, const std::string& where);
};

}  // namespace engine
