// The input and the windows of a saver that covers the screen, held against
// other programs on an X connection of its own, which the video library
// never touches (it lets go of its own grabs whenever its focus changes).
//
// The keyboard and the pointer are grabbed on the root window, which no
// client can destroy or unmap, for the whole run: no other program can have
// them in between, whatever becomes of our windows. Input is then read from
// this connection, and whatever another client sends (XSendEvent) is
// dropped. The windows that make the cover are kept where they belong and
// above every other window: put back at once when another client moves,
// resizes or reparents them, raised again when a window goes above them.
#pragma once

#include "platform/backend/backend.h"

#include <deque>
#include <string>
#include <vector>

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace platform {

class CoverGuard {
  public:
    CoverGuard() = default;
    CoverGuard(const CoverGuard&) = delete;
    CoverGuard& operator=(const CoverGuard&) = delete;
    ~CoverGuard();

    // Takes the keyboard and the pointer on the root window, trying again
    // while another program holds them, for up to waitMs or until stop()
    // answers true. True when the keyboard was taken (the pointer is taken
    // when it can be, and tried again later), or when the display is not
    // X11 (there is nothing to hold then). Held until the guard goes.
    bool hold(unsigned waitMs, bool (*stop)());
    bool holding() const { return keyboard_; }

    // The X windows that make the cover now, each with the place it must
    // keep (root coordinates). A window already kept keeps the place it was
    // first given. An empty list ends the keeping.
    struct Kept {
        unsigned long window = 0;
        int x = 0, y = 0, width = 1, height = 1;
    };
    void keep(const std::vector<Kept>& windows);

    // The next input from the grab: keys, typed text, pointer motion and
    // buttons, with positions on the root window. Handles the events that
    // concern the cover's windows on the way. False when none is pending.
    bool poll(BackendEvent* out);

    // To wait on: the connection's descriptor (-1 without one), and whether
    // events are queued already, so that waiting on it would miss them.
    int fd() const;
    bool pending();

  private:
    void handle(_XEvent& e);
    void key(_XEvent& e, bool down);
    void openInputMethod();
    void restore(const Kept& k, int x, int y, int width, int height);
    void raiseAll();
    void keepOnTop();
    bool grabPointer();
    const Kept* kept(unsigned long window) const;

    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    bool keyboard_ = false;
    bool pointer_ = false;
    std::uint32_t lastPointerTry_ = 0;
    _XIM* im_ = nullptr;
    _XIC* ic_ = nullptr;
    unsigned long icWindow_ = 0;
    bool rootWatched_ = false;
    std::vector<Kept> kept_;
    std::deque<BackendEvent> queue_;
    bool down_[256] = {};
};

} // namespace platform
