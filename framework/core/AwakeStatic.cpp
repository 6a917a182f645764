#include "framework/core/AwakeStatic.h"

#include "framework/core/Settings.h"

namespace framework {

void AwakeStatic::Done(const std::type_info&) {
    ZunoSettings::settings();  // the settings decide the switch once they are loaded
    if (!*enabled_) throw SkipAwakeStatic();
}

}  // namespace framework
