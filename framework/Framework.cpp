// The reusable framework over the engine.
namespace framework {
const char* LayerName() { return "framework"; }
}  // namespace framework
