#pragma once
// The one list of what the framework layer registers: its components, modules, entry points and scene offers.
// Registration is explicit, so the layer links as a plain static library (only what is used
// is kept) and nothing hangs on the order of static initialisers.

namespace framework {

// Registers the layers below, then this layer; later calls do nothing.
void RegisterLayer();

}  // namespace framework
