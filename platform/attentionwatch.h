#ifndef ATTENTIONWATCH_H
#define ATTENTIONWATCH_H

#include <cstdint>

// Takes the attention mark off an overlay window the moment the X server shows it, on a connection
// and a thread of its own. Kwin marks every window it maps without giving it the focus, and mutter
// one that lies under another program's active window, whatever its input hint, protocols, user
// time or transient hint say: only a window they give the focus, or one with no user time that
// takes no input, which would leave an overlay's fields without the keyboard, goes unmarked. The
// program's own connection hears of the mark only once the GUI thread is free, which at start-up
// is after the overlays have been shown and painted and the chat log read: a tenth of a second to
// a second and more on a loaded machine, while task bars list the window (attentionGoneWhileBusy,
// and the desktop runs beside a game).
namespace attentionWatch {

// Watches a native window until it is destroyed; off X11, or where no connection can be made,
// does nothing.
void watch(uint32_t window);

} // namespace attentionWatch

#endif
