#pragma once
// The warning panel's facade. The panels themselves come later; until then a warning is
// only logged, so callers keep working.
#include <string>

namespace framework {

class WarningPanel {
public:
    static void ShowNoConnection(bool aboveFade);
};

}  // namespace framework
