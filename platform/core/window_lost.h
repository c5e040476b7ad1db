// What the program does when another program takes one of its top-level
// windows off the desktop (destroys or unmaps its desktop window). The
// backend has by then put a new desktop window in its place, shown and
// grabbed as before; by default nothing more happens.
#pragma once

#include "platform/api/types.h"

namespace platform {

using WindowLostHandler = void (*)(HWND window);

// Replaces the handler; null for none.
void SetWindowLostHandler(WindowLostHandler handler);

// Called by the input pass when the backend reports the loss.
void NotifyWindowLost(HWND window);

} // namespace platform
