// What the files of the platform core share with each other and with the
// dialog manager: the class table, the queue's input side, activation,
// focus and the painting and presenting passes.
#pragma once

#include "platform/backend/backend.h"
#include "platform/core/window.h"

#include <string>

namespace platform {

struct WindowClass {
    WNDCLASS wc{};
    std::string name;
    HCURSOR cursor = 0;
};

// The class a window of this name is made of: one of the instance's own
// classes first, else any class of that name (the controls' classes are
// registered once for every instance).
const WindowClass* FindWindowClass(LPCSTR name, HINSTANCE instance);

// Window storage.
HWND AllocateWindow(std::unique_ptr<Window> w);
void ForgetWindow(HWND hwnd); // moves the record to the graveyard
void FreeGraveyard();         // frees records of destroyed windows when no call is on the stack
int& CallDepth();             // procedures currently running

// Converts pending backend events into posted messages while the queue is
// empty.
void PumpBackendEvents();
// Posts a message at the end of the queue; false when the queue is full.
bool PostToQueue(const MSG& msg);
// Puts a message first, to be taken next (characters made from a key).
bool PostToQueueFront(const MSG& msg);
bool QueueIsEmpty();
// Removes the posted messages of a window that is gone.
void DropMessagesFor(HWND hwnd);

// Activation and focus.
// Moves the activation; false when the window that is active refused to
// let it go (its WM_NCACTIVATE answered 0).
bool ActivateWindow(HWND hwnd, WPARAM how);
// Keeps the records straight when a window goes away or is hidden.
void WindowGoingAway(HWND hwnd);
HWND KeyTarget();
// The active window of ours, or 0.
HWND ActiveHandle();
// The record that stands for another program's window, or null.
bool IsForeign(const Window* w);
// Tells the window under the pointer that it is there now.
void PointerWindowChanged();

// Painting.
// The next window with a pending WM_PAINT, in tree order (parents first).
HWND NextWindowToPaint();
// Marks a window and every visible window inside it for painting.
void InvalidateTree(Window* w, bool erase);
// Sends the background erase now (windows being shown).
void EraseNow(Window* w);

// Draws pending frames and hands changed top-level windows to the backend.
void PresentChangedWindows();

// Timers.
// The due timer that is next for a look at the messages of hwnd (0: every
// window's); remove takes its turn, so that it is due again a period later.
bool TakeDueTimer(MSG* msg, HWND hwnd, bool remove);
// Ticks until the next timer is due; false when no timer runs.
bool NextTimerDue(DWORD* tick);
void KillTimersOf(HWND hwnd);
// True when a running timer of that window and identifier calls this
// procedure: only then may a WM_TIMER's lParam be called.
bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc);

// The desktop window: the whole screen, no surface, never destroyed.
HWND DesktopHandle();

// The outputs' rectangles in scaled pixels, and the box around them all:
// where the pointer can be.
RECT OutputRect(const BackendOutput& output);
RECT AllOutputsRect();

} // namespace platform
