"""A window of the tests' own, made on a connection of its own: what a
screen-saver host hands its saver. It has a black background and draws
nothing, so every other colour inside it comes from the program under test.

    with ForeignWindow(x.display, 100, 80, 300, 200) as w:
        hack = x.run_dud("-window-id", hex(w.id), binary=HACK)
        w.resize(400, 300)
        w.destroy()
"""

import ctypes


class ForeignWindow:
    def __init__(self, display, x, y, width, height):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XMapWindow", "XDestroyWindow"):
            getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.d = x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display %s through Xlib" % display)
        root = x11.XDefaultRootWindow(self.d)
        self.box = (x, y, width, height)
        self.id = x11.XCreateSimpleWindow(self.d, root, x, y, width, height, 0, 0, 0)
        x11.XMapWindow(self.d, self.id)
        x11.XSync(self.d, 0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def move_resize(self, x, y, width, height):
        self.x11.XMoveResizeWindow(self.d, self.id, x, y, width, height)
        self.x11.XSync(self.d, 0)
        self.box = (x, y, width, height)

    def destroy(self):
        if self.id:
            self.x11.XDestroyWindow(self.d, self.id)
            self.x11.XSync(self.d, 0)
            self.id = 0

    def close(self):
        if self.d:
            self.x11.XCloseDisplay(self.d)
            self.d = None
