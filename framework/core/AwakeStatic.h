#pragma once
// The start-up switch: every entry point asks Done() first; when the settings switch
// start-up off, Done raises SkipAwakeStatic and the entry point stops.
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace framework {

class AwakeStatic {
public:
    class SkipAwakeStatic : public engine::Exception {
    public:
        SkipAwakeStatic() : engine::Exception("by Zuno Settings.", "SkipAwakeStatic", "", "") {}
    };
    static bool enabled() { return *enabled_; }
    static void SetEnabled(bool e) { *enabled_ = e; }
    // `target` names the calling service; it is for identification only.
    static void Done(const std::type_info& target);

private:
    static inline engine::Static<bool> enabled_{true};
};

}  // namespace framework
