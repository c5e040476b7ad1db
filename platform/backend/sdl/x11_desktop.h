// What SDL does not offer on X11, through Xlib on a connection of its own.
// Every call answers false (or does nothing) where the video driver is not
// X11. Kept free of Xlib's headers, whose macros (None, Bool, True) clash
// with the platform's names.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

// One monitor as the X server's RandR extension lists it, on the root.
struct X11Monitor {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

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

    // The monitors the server has now, virtual ones made with --setmonitor
    // too, asked of the server; false where RandR is missing.
    bool monitors(std::vector<X11Monitor>* out);
    // True when RandR has told since the last call that the screen, a CRTC or
    // an output changed. Takes the events queued on this connection; never
    // waits.
    bool monitorsChanged();

  private:
    bool open();

    bool tried_ = false;
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned long netActiveWindow_ = 0;
    int randrEvents_ = -1; // RandR's first event code; -1 without RandR
};

// The X library ends the program on any protocol error unless told
// otherwise; installs a handler that only notes them. Called before the video
// library starts, which keeps the handler it finds.
void MakeXErrorsNonFatal();

// When a connection to the display breaks (the server ended, or another
// client had ours killed), writes one line to stderr and ends the process at
// once with kExitDisplayLost: nothing may wait on the dead connection, and
// no destructor may run the video library against it.
void MakeXConnectionLossFatal();
// The same for the video library's own connection, that of window, through
// the connection's exit handler too.
void MakeConnectionLossFatalFor(SDL_Window* window);
// The same for a connection of our own.
void MakeConnectionLossFatalForDisplay(_XDisplay* display);

// Makes a window that is not yet shown one that no window manager takes
// (override-redirect): where it is put and how it is stacked is then ours
// alone to keep, which the cover needs.
void MakeOverrideRedirect(SDL_Window* window);

// What became of an SDL window's X window: an SDL event carries each X event
// when SDL_SYSWMEVENT is enabled.
enum class NativeState { Viewable, Unmapped, Gone, Unknown };
NativeState NativeWindowState(SDL_Window* window);
// The X window that an X event passed on by SDL says was unmapped or
// destroyed, else 0.
unsigned long NativeTakenAway(const SDL_SysWMmsg* msg);
// Before the video library starts: when the X screen's default visual has
// no 8-bit channels the library can draw into (a 30-bit screen), names a
// TrueColor visual that has them for its windows. False, with the reason in
// *error, when the screen has none; true when nothing needed choosing or
// the display cannot be opened here (the library then says why).
bool ChooseWindowVisual(std::string* error);

// The descriptor of an X connection, to wait on.
int ConnectionNumberOf(_XDisplay* display);
// The X window of an SDL window, 0 when not on X11.
unsigned long NativeId(SDL_Window* window);

// Grabs the pointer for window on the video library's own connection, so
// that its events keep reaching the library: one try, true when held. The
// library's own pointer grab tries for 5 s inside its event pump when the
// window is not viewable, which another program can arrange; so it is not
// used, and this one is taken again after each change of focus.
bool GrabPointerFor(SDL_Window* window);
void UngrabPointerOf(SDL_Window* window);

// Asks a window manager to show a window not yet mapped over the whole of
// the monitor it lies on, above docks and panels.
void AskFullScreen(SDL_Window* window);

// To call before SDL hides or destroys a window. SDL then waits for the
// unmap it asks for; an X window that another client destroyed never sends
// one, so for such a window an unmap event is put at the head of SDL's
// queue, which ends that wait at once.
void BeforeHidingNative(SDL_Window* window);

} // namespace platform
