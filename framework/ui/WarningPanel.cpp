#include "framework/ui/WarningPanel.h"

#include "engine/core/Log.h"

namespace framework {

void WarningPanel::ShowNoConnection(bool) { engine::Debug::LogWarning("WarningPanel: no connection"); }

}  // namespace framework
