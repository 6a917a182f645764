#pragma once
// The one list of what the sdk layer registers: its modules.
// Registration is explicit, so the layer links as a plain static library (only what is used
// is kept) and nothing hangs on the order of static initialisers.

namespace sdk {

// Registers the layers below, then this layer; later calls do nothing.
void RegisterLayer();

}  // namespace sdk
