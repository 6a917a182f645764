// Stand-ins for the outside SDKs and native plugins live in this layer.
namespace sdk {
const char* LayerName() { return "sdk"; }
}  // namespace sdk
