// The story game over the framework.
namespace game {
const char* LayerName() { return "game"; }
}  // namespace game
