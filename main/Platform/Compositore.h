#pragma once
// Whether a compositing manager runs on the X11 screen (it owns the _NET_WM_CM_S<n> selection): only
// then does a window's transparent ground show what lies behind it.
namespace Compositore {

bool attivo();

} // namespace Compositore
