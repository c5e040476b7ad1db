// What SDL does not offer on X11, through Xlib on a connection of its own.
// Every call answers false (or does nothing) where the video driver is not
// X11. Kept free of Xlib's headers, whose macros (None, Bool, True) clash
// with the platform's names.
#pragma once

#include <SDL_video.h>

#include <string>

struct _XDisplay;

namespace platform {

class X11Desktop {
  public:
    X11Desktop() = default;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;
    ~X11Desktop();

    // The pointer, read live: SDL answers a cached global position until a
    // raw device event arrives, which warps by other programs never send.
    bool pointer(int* x, int* y);

    // The window the desktop calls active, and its client area on the root.
    bool activeWindow(unsigned long* id, int* x, int* y, int* width, int* height);

    // Keeps our window in front of another program's, as its dialog (the
    // transient-for hint).
    void stackOver(SDL_Window* ours, unsigned long foreign);

    // True when no program holds the keyboard grabbed: found by taking the
    // grab on this connection and letting go at once.
    bool keyboardFree();

    // The desktop's X resources (the root window's RESOURCE_MANAGER) as the
    // server had them when this connection opened; empty when none.
    std::string resources();

  private:
    bool open();

    bool tried_ = false;
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned long netActiveWindow_ = 0;
};

// The X library ends the program on any protocol error unless told
// otherwise; installs a handler that only notes them. Called before the video
// library starts, which keeps the handler it finds.
void MakeXErrorsNonFatal();

} // namespace platform
