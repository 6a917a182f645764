#pragma once
// The one list of what the engine layer registers: its modules, components, resource loaders and animated
// properties. Registration is explicit, so the layer links as a plain static library (only what is used is
// kept) and nothing hangs on the order of static initialisers.

namespace engine {

// Registers this layer; later calls do nothing.
void RegisterLayer();

}  // namespace engine
