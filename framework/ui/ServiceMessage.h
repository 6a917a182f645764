#pragma once
// The one-line service text shown above everything (download progress and the like): an
// agent from the template "ServiceMessage", drawn above the fade.
#include <string>

#include "engine/core/Routine.h"
#include "framework/core/ServiceContainer.h"

namespace engine::ui {
class Text;
}

namespace framework {

class ServiceMessage : public AgentObject<ServiceMessage> {
public:
    static constexpr const char* prefab_path = "ServiceMessage";
    static ServiceMessage* Show(const std::string& message, float duration);
    static void Hide(float delay);
    static ServiceMessage* SetPosition(int anchor);
    static ServiceMessage* SetAlligment(int anchor);
    static ServiceMessage* SetMessage(const std::string& message);
    static bool IsShown();

    engine::Ref<engine::ui::Text> message;
    bool is_empty_prefab = false;

protected:
    void OnAgentAwake() override;

private:
    static ServiceMessage* Ensure();
    engine::RoutineHandle pendingHide_;
};

}  // namespace framework
