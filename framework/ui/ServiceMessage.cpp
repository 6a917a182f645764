#include "framework/ui/ServiceMessage.h"

namespace framework {

// Interim: without the UI widgets the message is an empty agent whose setters do nothing.
ServiceMessage* ServiceMessage::Ensure() { return nullptr; }
ServiceMessage* ServiceMessage::Show(const std::string&, float) { return nullptr; }
void ServiceMessage::Hide(float) {}
ServiceMessage* ServiceMessage::SetPosition(int) { return nullptr; }
ServiceMessage* ServiceMessage::SetAlligment(int) { return nullptr; }
ServiceMessage* ServiceMessage::SetMessage(const std::string&) { return nullptr; }
bool ServiceMessage::IsShown() { return false; }
void ServiceMessage::OnAgentAwake() {}

}  // namespace framework
