"""A hostile neighbour of our own: another X client on the saver's display,
through Xlib on a connection of its own, doing what any client may do to
another's windows and input. Errors that its requests cause (a window gone
meanwhile) are noted, never fatal.

    with HostileClient(x.display) as h:
        h.destroy(window)
        got = h.grab_keyboard_within(1.0)    # seconds until it had the keyboard, or None
        h.send_key(window, "Escape")          # a synthetic press and release
        h.resize(window, 100, 100)
        w = h.override_window(100, 100, 200, 200, 0xFF00FF)
        h.raise_window(w)
        h.top_window()                        # topmost mapped child of the root
"""

import ctypes
import time

KEY_PRESS, KEY_RELEASE = 2, 3
KEY_PRESS_MASK, KEY_RELEASE_MASK = 1, 2
GRAB_SUCCESS, GRAB_MODE_ASYNC, CURRENT_TIME = 0, 1, 0
CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT = 1 << 1, 1 << 9
IS_VIEWABLE = 2


class _XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("root", ctypes.c_ulong), ("subwindow", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("xkey", _XKeyEvent), ("pad", ctypes.c_long * 24)]


class _XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_errors = [0]


@_ERROR_HANDLER
def _note_error(display, event):
    _errors[0] += 1
    return 0


class HostileClient:
    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        vp, ul, i, ui = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        sig = {
            "XOpenDisplay": (vp, [ctypes.c_char_p]),
            "XCloseDisplay": (i, [vp]),
            "XDefaultRootWindow": (ul, [vp]),
            "XSync": (i, [vp, i]),
            "XFlush": (i, [vp]),
            "XDestroyWindow": (i, [vp, ul]),
            "XUnmapWindow": (i, [vp, ul]),
            "XMapWindow": (i, [vp, ul]),
            "XMapRaised": (i, [vp, ul]),
            "XRaiseWindow": (i, [vp, ul]),
            "XResizeWindow": (i, [vp, ul, ui, ui]),
            "XMoveWindow": (i, [vp, ul, i, i]),
            "XGrabKeyboard": (i, [vp, ul, i, i, i, ul]),
            "XUngrabKeyboard": (i, [vp, ul]),
            "XSendEvent": (i, [vp, ul, i, ctypes.c_long, ctypes.POINTER(_XEvent)]),
            "XStringToKeysym": (ul, [ctypes.c_char_p]),
            "XKeysymToKeycode": (ctypes.c_ubyte, [vp, ul]),
            "XCreateSimpleWindow": (ul, [vp, ul, i, i, ui, ui, ui, ul, ul]),
            "XChangeWindowAttributes": (i, [vp, ul, ul, ctypes.POINTER(_XSetWindowAttributes)]),
            "XQueryTree": (i, [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                               ctypes.POINTER(ctypes.POINTER(ul)), ctypes.POINTER(ui)]),
            "XGetWindowAttributes": (i, [vp, ul, ctypes.POINTER(_XWindowAttributes)]),
            "XFree": (i, [vp]),
            "XSetErrorHandler": (vp, [_ERROR_HANDLER]),
        }
        for name, (res, args) in sig.items():
            f = getattr(x11, name)
            f.restype, f.argtypes = res, args
        x11.XSetErrorHandler(_note_error)
        self.d = x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display %s through Xlib" % display)
        self.root = x11.XDefaultRootWindow(self.d)
        self.made = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        if self.d:
            self.x11.XCloseDisplay(self.d)
            self.d = None

    def sync(self):
        self.x11.XSync(self.d, 0)

    # ---- other clients' windows ----
    def destroy(self, window):
        self.x11.XDestroyWindow(self.d, window)
        self.x11.XFlush(self.d)

    def unmap(self, window):
        self.x11.XUnmapWindow(self.d, window)
        self.x11.XFlush(self.d)

    def resize(self, window, width, height):
        self.x11.XResizeWindow(self.d, window, width, height)
        self.sync()

    def move(self, window, x, y):
        self.x11.XMoveWindow(self.d, window, x, y)
        self.sync()

    def raise_window(self, window):
        self.x11.XRaiseWindow(self.d, window)
        self.sync()

    # ---- the keyboard ----
    def grab_keyboard(self):
        """One try; lets go at once when it succeeds. True when it had it."""
        got = self.x11.XGrabKeyboard(self.d, self.root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC,
                                     CURRENT_TIME) == GRAB_SUCCESS
        if got:
            self.x11.XUngrabKeyboard(self.d, CURRENT_TIME)
            self.sync()
        return got

    def grab_keyboard_within(self, seconds):
        """Tries to grab the keyboard as fast as it can for that long: the
        seconds it took to have it, or None when it never did."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            if self.grab_keyboard():
                return time.monotonic() - start
        return None

    def send_key(self, window, name, state=0):
        """A press and a release of the named key sent to window with
        XSendEvent, which marks them as sent."""
        code = self.x11.XKeysymToKeycode(self.d, self.x11.XStringToKeysym(name.encode()))
        for kind, mask in ((KEY_PRESS, KEY_PRESS_MASK), (KEY_RELEASE, KEY_RELEASE_MASK)):
            e = _XEvent()
            k = e.xkey
            k.type, k.display, k.window, k.root = kind, self.d, window, self.root
            k.subwindow, k.time, k.x, k.y, k.x_root, k.y_root = 0, 0, 1, 1, 1, 1
            k.state, k.keycode, k.same_screen = state, code, 1
            self.x11.XSendEvent(self.d, window, 1, mask, ctypes.byref(e))
        self.sync()

    # ---- windows of its own ----
    def _window(self, x, y, width, height, colour, override):
        w = self.x11.XCreateSimpleWindow(self.d, self.root, x, y, width, height, 0, 0, colour)
        if override:
            a = _XSetWindowAttributes()
            a.override_redirect = 1
            self.x11.XChangeWindowAttributes(self.d, w, CW_OVERRIDE_REDIRECT, ctypes.byref(a))
        self.x11.XMapRaised(self.d, w)
        self.sync()
        self.made.append(w)
        return w

    def override_window(self, x, y, width, height, colour):
        """Mapped above everything, as menus and tooltips are; no window
        manager touches it."""
        return self._window(x, y, width, height, colour, True)

    def ordinary_window(self, x, y, width, height, colour):
        return self._window(x, y, width, height, colour, False)

    # ---- looking ----
    def top_window(self):
        """The topmost viewable child of the root window."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return None
        top = None
        try:
            for i in range(count.value - 1, -1, -1):
                a = _XWindowAttributes()
                if (self.x11.XGetWindowAttributes(self.d, children[i], ctypes.byref(a))
                        and a.map_state == IS_VIEWABLE):
                    top = children[i]
                    break
        finally:
            if children:
                self.x11.XFree(children)
        return top

    def geometry(self, window):
        a = _XWindowAttributes()
        if not self.x11.XGetWindowAttributes(self.d, window, ctypes.byref(a)):
            return None
        return a.x, a.y, a.width, a.height
