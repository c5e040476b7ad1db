"""End-to-end harness: runs the real `dud` binary on a private X server.

Python 3 standard library only. Needs Xvfb and xdotool on PATH; `xwd` is used
for screenshots when it is installed, else the server's own framebuffer file.

Environment read:
    DUD_BIN         the program under test (required by run_dud unless a path
                    is given); CMake sets it with DUD_BUILD_DIR, DUD_SOURCE_DIR.
    DUD_E2E_KEEP=1  keep the temporary directories for inspection.

Typical use:

    import harness
    with harness.XServer(800, 600) as x:            # Xvfb on a free display
        x.mousemove(100, 100)
        saver = x.run_dud("/s")                     # DudProcess
        win = x.wait_saver_ready(saver)             # X window id, or raises
        assert x.window_geometry(win) == (0, 0, 800, 600)
        assert x.root_colour not in x.screenshot().colour_counts()
        x.key("a")
        assert saver.wait(5.0) == 0                 # exit code, None if still running
    # leaving the block kills every process it started and the server

XServer(width=800, height=600, depth=24, display=None, root_colour=ROOT_COLOUR,
        framebuffer_file=True)
    Starts `Xvfb [:N] -screen 0 WxHxD -nolisten tcp -noreset -fbdir DIR
    -displayfd FD` on the given display number or, by default, on the first
    free one that the server finds itself, and waits until it answers.
    framebuffer_file=False leaves out -fbdir: the server keeps its screen in
    plain memory, as a real one does, rather than in a file that the kernel
    writes back (for measuring; screenshots then need xwd).
    -noreset matters: without it the server resets, pointer included, each
    time its last client leaves. The root window is painted root_colour
    (default ROOT_COLOUR, a mid blue, so that a black saver shows against it;
    None leaves the server's black) and given the usual arrow pointer, with
    xsetroot when installed; root_colour is then the colour as the screen
    shows it (at depth 16 it differs a little). Use as a context manager, or
    call start() and stop() yourself. Attributes: display (":N"), width,
    height, root_colour, windir (a fresh temporary directory, the default
    DUD_WINDIR).
    env(**extra) -> dict: os.environ with DISPLAY set, DUD_WINDIR set to
        windir, WAYLAND_DISPLAY removed, a leak-checker suppression of SDL's
        D-Bus connection added to LSAN_OPTIONS, then the extras (a value of
        None removes that variable).
    run_dud(*args, env=None, windir=None, binary=None) -> DudProcess
        Starts DUD_BIN (or binary) with the arguments; env extras as in env().
    kill_server(): kills the X server with SIGKILL, as a crash would.
    server_pid: the X server's process id (None once it is stopped).
    xdotool(*args, check=True, timeout=10) -> str: one xdotool run, its stdout.
    key(*keys), keydown(key), keyup(key): X key names ("a", "Escape",
        "shift", "alt+F4").
    type(text): types text.
    mousemove(x, y), mousemove_relative(dx, dy): moves the pointer (screen
        pixels); they wait until the server reports the new position.
    click(button=1), mousedown(button=1), mouseup(button=1): 1 left, 2 middle,
        3 right.
    mouse_location() -> (x, y)
    search(name=None, class_name=None, pid=None, visible=True) -> [window ids]
        Windows matching all the given criteria (name and class are regular
        expressions as xdotool takes them).
    wait_for_window(name=None, class_name=None, pid=None, timeout=5.0) -> id
        Waits until search() finds a window; raises TimeoutError.
    wait_saver_ready(saver, timeout=30.0) -> id: waits until the saver's
        window is up, the pointer hidden, both grabs held and a frame drawn
        since, so that input sent next reaches it; raises TimeoutError.
    start_saver(pointer) -> DudProcess: moves the pointer to (x, y), runs
        `dud /s` and waits until it is ready; raises AssertionError with its
        exit code and stderr when it does not get there.
    window_geometry(window) -> (x, y, width, height)
    window_name(window) -> str
    focused_window() -> id or None: the window with the keyboard focus.
    active_window() -> id or None: the desktop's active window (needs a
        window manager; falls back to focused_window()).
    cursor_visible() -> bool: whether the pointer shape now shown has any
        visible pixel (XFixes through ctypes; libXfixes comes with SDL).
    grabs() -> (keyboard, pointer): True where another client holds that
        device grabbed, found by trying to grab it and letting go at once.
    hold_keyboard() -> bool, release_keyboard(): grabs the keyboard for the
        harness's own connection, as a desktop menu does while open; True
        when the grab was taken.
    request_close(window): asks the window to close as a window manager's
        close button does (a WM_DELETE_WINDOW client message).
    screenshot(source="auto") -> Image
        "xwd": `xwd -root -silent` (the server leaves the pointer out);
        "framebuffer": the server's framebuffer file, which has the software
        pointer drawn in, so it shows whether the pointer is visible;
        "auto": xwd when installed, else the framebuffer.
    wait_until(predicate, timeout=5.0, interval=0.05) -> bool

DudProcess (from run_dud)
    pid, args, popen
    alive() -> bool
    wait(timeout) -> exit code, or None when still running after timeout
        seconds. A death by signal N answers -N, as subprocess does.
    signal(sig), terminate() (SIGTERM), kill()
    stdout(), stderr() -> str: what the process wrote (complete after exit).

Image (from screenshot or parse_xwd(bytes))
    width, height
    rgb(x, y) -> (r, g, b), 8 bits each
    colour_counts(box=None) -> collections.Counter {(r, g, b): pixel count};
        box is (x, y, width, height), clipped to the image.
    fraction(colour, box=None) -> share of pixels of that colour, 0.0 to 1.0
    is_uniform(colour, box=None) -> bool: every pixel has that colour

wait_until(predicate, timeout, interval) and parse_xwd(data) are also
module-level functions. Every process the harness starts is killed when its
XServer stops, and at interpreter exit.
"""

import atexit
import collections
import ctypes
import os
import select
import shutil
import signal as _signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT_COLOUR = (0x33, 0x66, 0x99)

__all__ = ["ROOT_COLOUR", "XServer", "DudProcess", "Image", "parse_xwd", "wait_until", "have_tools"]

_LIVE = []  # Popen objects still to be killed at exit


def _kill_all():
    for p in list(_LIVE):
        _reap(p)


atexit.register(_kill_all)


def _reap(p, grace=2.0):
    """Terminates p (SIGTERM, then SIGKILL after grace seconds) and waits."""
    if p.poll() is None:
        try:
            p.terminate()
            p.wait(grace)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        except ProcessLookupError:
            pass
    if p in _LIVE:
        _LIVE.remove(p)


def ini_section_lines(data, section):
    """The non-empty lines of one section of a settings file's bytes, trimmed
    of blanks and line ends; section is bytes and compared exactly."""
    lines, inside = [], False
    for raw in data.split(b"\n"):
        line = raw.rstrip(b"\r").strip(b" \t")
        if line.startswith(b"["):
            inside = line == b"[" + section + b"]"
        elif inside and line:
            lines.append(line)
    return lines


def ini_value(data, section, key):
    """The value of key (bytes, any case) in section, or None."""
    for line in ini_section_lines(data, section):
        if b"=" in line:
            k, v = line.split(b"=", 1)
            if k.strip(b" \t").lower() == key.lower():
                return v.strip(b" \t")
    return None


def read_display_number(read_end, timeout):
    """What a server started with -displayfd writes to the pipe: its display
    number and a newline (less when it fails or the time runs out)."""
    number = b""
    deadline = time.monotonic() + timeout
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([pipe], [], [], 0.1)
            if ready:
                chunk = pipe.read(16)
                if not chunk:
                    break
                number += chunk
    return number


def wait_until(predicate, timeout=5.0, interval=0.05):
    """Polls predicate until it answers true or timeout seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)


def have_tools(*names):
    """True when every named program is on PATH."""
    return all(shutil.which(n) for n in names)


class Image:
    """Pixels of a screenshot as 8-bit red, green and blue."""

    def __init__(self, width, height, pixel_values, to_rgb):
        self.width = width
        self.height = height
        self._rows = pixel_values  # list of rows, each a sequence of raw pixel values
        self._to_rgb = to_rgb

    def rgb(self, x, y):
        return self._to_rgb(self._rows[y][x])

    def _box(self, box):
        if box is None:
            return 0, 0, self.width, self.height
        x, y, w, h = box
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def colour_counts(self, box=None):
        x, y, w, h = self._box(box)
        raw = collections.Counter()
        for row in self._rows[y : y + h]:
            raw.update(row[x : x + w])
        out = collections.Counter()
        for value, n in raw.items():
            out[self._to_rgb(value)] += n
        return out

    def fraction(self, colour, box=None):
        counts = self.colour_counts(box)
        total = sum(counts.values())
        return counts[tuple(colour)] / total if total else 0.0

    def is_uniform(self, colour, box=None):
        counts = self.colour_counts(box)
        return len(counts) == 1 and tuple(colour) in counts


def _mask_shift(mask):
    if mask == 0:
        return 0, 0
    shift = (mask & -mask).bit_length() - 1
    return shift, mask >> shift


def parse_xwd(data):
    """Parses an X window dump (ZPixmap, 8 to 32 bits per pixel) into an Image."""
    if len(data) < 100:
        raise ValueError("xwd: file too short")
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _entries, ncolors) = fields[:20]
    if version != 7:
        raise ValueError("xwd: unknown file version %d" % version)
    if pixmap_format != 2:
        raise ValueError("xwd: only ZPixmap images are read")
    if bits_per_pixel not in (8, 16, 24, 32):
        raise ValueError("xwd: %d bits per pixel not read" % bits_per_pixel)
    offset = header_size
    colormap = {}
    for i in range(ncolors):
        pixel, r, g, b = struct.unpack(">IHHH", data[offset + 12 * i : offset + 12 * i + 10])
        colormap[pixel] = (r >> 8, g >> 8, b >> 8)
    offset += 12 * ncolors
    if len(data) < offset + bytes_per_line * height:
        raise ValueError("xwd: image data cut short")
    bpp = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start : start + width * bpp]
        if bpp == 4:
            values = memoryview(bytes(line)).cast("I")
            if (endian == "little") != (struct.pack("=I", 1)[0] == 1):
                values = [int.from_bytes(line[i : i + 4], endian) for i in range(0, len(line), 4)]
        elif bpp == 1:
            values = line
        else:
            values = [int.from_bytes(line[i : i + bpp], endian) for i in range(0, len(line), bpp)]
        rows.append(values)
    # DirectColor and TrueColor (4, 5) carry their colours in the masks;
    # the other classes look pixels up in the colour map.
    if visual_class in (4, 5) and red_mask and green_mask and blue_mask:
        shifts = [_mask_shift(m) for m in (red_mask, green_mask, blue_mask)]

        def to_rgb(value):
            out = []
            for shift, m in shifts:
                c = (value >> shift) & m
                out.append(c * 255 // m if m != 255 else c)
            return tuple(out)

    else:

        def to_rgb(value):
            return colormap.get(value, (0, 0, 0))

    return Image(width, height, rows, to_rgb)


class DudProcess:
    """A started program; its output goes to files read by stdout()/stderr()."""

    def __init__(self, args, env, workdir, pass_fds=()):
        self.args = list(args)
        self._out = open(os.path.join(workdir, "stdout-%d" % id(self)), "w+b")
        self._err = open(os.path.join(workdir, "stderr-%d" % id(self)), "w+b")
        self.popen = subprocess.Popen(self.args, env=env, stdin=subprocess.DEVNULL,
                                      stdout=self._out, stderr=self._err,
                                      pass_fds=pass_fds)
        self.pid = self.popen.pid
        _LIVE.append(self.popen)

    def alive(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            code = self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None
        if self.popen in _LIVE:
            _LIVE.remove(self.popen)
        return code

    def signal(self, sig):
        if self.alive():
            self.popen.send_signal(sig)

    def terminate(self):
        self.signal(_signal.SIGTERM)

    def kill(self):
        _reap(self.popen, grace=0)

    def _read(self, f):
        f.flush()
        f.seek(0)
        return f.read().decode("utf-8", "replace")

    def stdout(self):
        return self._read(self._out)

    def stderr(self):
        return self._read(self._err)

    def close(self):
        _reap(self.popen)
        self._out.close()
        self._err.close()


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _Xlib:
    """The few Xlib calls that no command-line tool offers."""

    GRAB_SUCCESS = 0

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xfixes = ctypes.CDLL("libXfixes.so.3")
        x11, xf = self.x11, self.xfixes
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_ulong]
        x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        xf.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
        xf.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
        xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.d = x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display %s through Xlib" % display)
        ev, err = ctypes.c_int(), ctypes.c_int()
        if not xf.XFixesQueryExtension(self.d, ctypes.byref(ev), ctypes.byref(err)):
            raise RuntimeError("the X server has no XFixes extension")
        self.root = x11.XDefaultRootWindow(self.d)

    def close(self):
        if self.d:
            self.x11.XCloseDisplay(self.d)
            self.d = None

    def cursor_visible(self):
        image = self.xfixes.XFixesGetCursorImage(self.d)
        if not image:
            raise RuntimeError("XFixesGetCursorImage failed")
        c = image.contents
        visible = any((c.pixels[i] >> 24) & 0xFF for i in range(c.width * c.height))
        self.x11.XFree(image)
        return visible

    def hold_keyboard(self):
        taken = self.x11.XGrabKeyboard(self.d, self.root, 0, 1, 1, 0) == self.GRAB_SUCCESS
        self.x11.XSync(self.d, 0)
        return taken

    def release_keyboard(self):
        self.x11.XUngrabKeyboard(self.d, 0)
        self.x11.XSync(self.d, 0)

    def request_close(self, window):
        event = _XEvent()
        m = event.xclient
        m.type = 33  # ClientMessage
        m.window = window
        m.message_type = self.x11.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        m.format = 32
        m.data[0] = self.x11.XInternAtom(self.d, b"WM_DELETE_WINDOW", 0)
        m.data[1] = 0  # CurrentTime
        if not self.x11.XSendEvent(self.d, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        self.x11.XSync(self.d, 0)

    def grabs(self):
        async_mode, current_time = 1, 0
        k = self.x11.XGrabKeyboard(self.d, self.root, 0, async_mode, async_mode, current_time)
        if k == self.GRAB_SUCCESS:
            self.x11.XUngrabKeyboard(self.d, current_time)
        p = self.x11.XGrabPointer(self.d, self.root, 0, 0, async_mode, async_mode, 0, 0,
                                  current_time)
        if p == self.GRAB_SUCCESS:
            self.x11.XUngrabPointer(self.d, current_time)
        self.x11.XSync(self.d, 0)
        return k != self.GRAB_SUCCESS, p != self.GRAB_SUCCESS


class XServer:
    """A private Xvfb with helpers to drive and inspect it (see module doc)."""

    def __init__(self, width=800, height=600, depth=24, display=None, root_colour=ROOT_COLOUR,
                 framebuffer_file=True, extra_args=()):
        self.framebuffer_file = framebuffer_file
        self.extra_args = tuple(extra_args)
        self.width = width
        self.root_colour = root_colour
        self.height = height
        self.depth = depth
        self._wanted = display
        self.display = None
        self._server = None
        self._procs = []
        self._tmp = None
        self._xlib = None
        self.windir = None

    # ---- life ----
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if not have_tools("Xvfb", "xdotool"):
            raise RuntimeError("the end-to-end tests need Xvfb and xdotool on PATH")
        self._tmp = tempfile.mkdtemp(prefix="dud-e2e-")
        self.windir = os.path.join(self._tmp, "windir")
        self._fbdir = os.path.join(self._tmp, "fb")
        os.mkdir(self.windir)
        os.mkdir(self._fbdir)
        with open(os.path.join(self._tmp, "xvfb.log"), "wb") as log:
            if self._launch(log):
                return self
        self.stop()
        raise RuntimeError("could not start Xvfb; see its log above")

    def _launch(self, log):
        # -displayfd lets the server take the first free display number
        # itself, which no check made from here beforehand can do safely
        # when several test runs start servers at once.
        screen = "%dx%dx%d" % (self.width, self.height, self.depth)
        read_end, write_end = os.pipe()
        args = ["Xvfb"]
        if self._wanted is not None:
            args.append(":%d" % int(self._wanted))
        args += ["-screen", "0", screen, "-nolisten", "tcp", "-noreset"]
        args += self.extra_args
        if self.framebuffer_file:
            args += ["-fbdir", self._fbdir]
        args += ["-displayfd", str(write_end)]
        server = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  pass_fds=(write_end,))
        os.close(write_end)
        _LIVE.append(server)
        number = read_display_number(read_end, 15)
        if not number.strip().isdigit() or server.poll() is not None:
            _reap(server)
            sys.stderr.buffer.write(open(log.name, "rb").read())
            return False
        self.display = ":%d" % int(number)
        if not wait_until(self._answers, timeout=10):
            _reap(server)
            self.display = None
            return False
        self._server = server
        self._dress_root()
        # A connection opened while another client has the pointer hidden
        # and grabbed gets no cursor image after that client leaves; one
        # opened from the start keeps working.
        self._lib().cursor_visible()
        return True

    def _dress_root(self):
        if not have_tools("xsetroot"):
            if self.root_colour is not None:
                self.root_colour = (0, 0, 0)
            return
        args = ["xsetroot", "-cursor_name", "left_ptr"]
        if self.root_colour is not None:
            args += ["-solid", "#%02x%02x%02x" % tuple(self.root_colour)]
        subprocess.run(args, env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.root_colour is not None:
            self.root_colour = self.screenshot(
                "framebuffer" if self.framebuffer_file else "xwd").rgb(0, 0)

    def _answers(self):
        r = subprocess.run(["xdotool", "getmouselocation"], env=self.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0

    @property
    def server_pid(self):
        return self._server.pid if self._server is not None else None

    def kill_server(self):
        """Kills the X server at once (SIGKILL), as a crash would; the
        programs started here stay as they are."""
        if self._server is not None:
            self._server.kill()
            self._server.wait()
            if self._server in _LIVE:
                _LIVE.remove(self._server)
            self._server = None
        if self._xlib is not None:
            self._xlib = None  # its connection died with the server

    def stop(self):
        for p in self._procs:
            p.close()
        self._procs = []
        if self._xlib is not None:
            self._xlib.close()
            self._xlib = None
        if self._server is not None:
            _reap(self._server)
            self._server = None
        if self._tmp and not os.environ.get("DUD_E2E_KEEP"):
            shutil.rmtree(self._tmp, ignore_errors=True)
        self._tmp = None

    # ---- programs ----
    def env(self, **extra):
        e = dict(os.environ)
        e.pop("WAYLAND_DISPLAY", None)
        if self._tmp and "suppressions=" not in e.get("LSAN_OPTIONS", ""):
            # SDL's D-Bus connection, made in SDL_Init, is never freed by
            # SDL; a sanitizer build of dud would end with exit code 1 on it.
            path = os.path.join(self._tmp, "lsan.supp")
            if not os.path.exists(path):
                with open(path, "w") as f:
                    f.write("leak:libdbus-1.so\n")
            e["LSAN_OPTIONS"] = ":".join(filter(None, [e.get("LSAN_OPTIONS"),
                                                       "suppressions=" + path,
                                                       "print_suppressions=0"]))
        if self.display:
            e["DISPLAY"] = self.display
        if self.windir:
            e["DUD_WINDIR"] = self.windir
        for k, v in extra.items():
            if v is None:
                e.pop(k, None)
            else:
                e[k] = str(v)
        return e

    def run_dud(self, *args, env=None, windir=None, binary=None):
        binary = binary or os.environ.get("DUD_BIN")
        if not binary:
            raise RuntimeError("DUD_BIN is not set")
        extra = dict(env or {})
        if windir is not None:
            extra["DUD_WINDIR"] = windir
        p = DudProcess([binary, *args], self.env(**extra), self._tmp)
        self._procs.append(p)
        return p

    # ---- xdotool ----
    def xdotool(self, *args, check=True, timeout=10):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env(), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)),
                                                          r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def key(self, *keys):
        self.xdotool("key", *keys)

    def keydown(self, key):
        self.xdotool("keydown", key)

    def keyup(self, key):
        self.xdotool("keyup", key)

    def type(self, text):
        self.xdotool("type", "--", text)

    def mouse_location(self):
        fields = dict(f.split(":", 1) for f in self.xdotool("getmouselocation").split())
        return int(fields["x"]), int(fields["y"])

    def mousemove(self, x, y):
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.mouse_location() == (x, y), timeout=10)

    def mousemove_relative(self, dx, dy):
        x, y = self.mouse_location()
        self.xdotool("mousemove_relative", "--", dx, dy)
        wait_until(lambda: self.mouse_location() == (x + dx, y + dy), timeout=10)

    def click(self, button=1):
        self.xdotool("click", button)

    def mousedown(self, button=1):
        self.xdotool("mousedown", button)

    def mouseup(self, button=1):
        self.xdotool("mouseup", button)

    def search(self, name=None, class_name=None, pid=None, visible=True):
        args = ["search"]
        if visible:
            args.append("--onlyvisible")
        if name is None and class_name is None and pid is None:
            name = ".*"
        if name is not None:
            args += ["--name", name]
        if class_name is not None:
            args += ["--class", class_name]
        if pid is not None:
            args += ["--pid", pid]
        if sum(v is not None for v in (name, class_name, pid)) > 1:
            args.insert(1, "--all")
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()]

    def wait_for_window(self, name=None, class_name=None, pid=None, timeout=5.0):
        found = []

        def look():
            found[:] = self.search(name=name, class_name=class_name, pid=pid)
            return bool(found)

        if not wait_until(look, timeout):
            raise TimeoutError("no window (name=%r class=%r pid=%r) within %.1f s"
                               % (name, class_name, pid, timeout))
        return found[0]

    def start_saver(self, pointer):
        """Moves the pointer to pointer, starts `dud /s` and waits until it
        is ready; raises AssertionError, with its exit code and stderr, when
        it does not get there."""
        self.mousemove(*pointer)
        saver = self.run_dud("/s")
        try:
            self.wait_saver_ready(saver)
        except TimeoutError as e:
            raise AssertionError("%s; exit %r, stderr: %s" % (e, saver.wait(0), saver.stderr()))
        return saver

    def wait_saver_ready(self, saver, timeout=30.0):
        """Waits until a saver started by run_dud has its window up, has
        hidden the pointer (done as it first sees the pointer, which it
        records then), holds keyboard and pointer, and has drawn since: input
        sent after that reaches it and is measured from the resting pointer.
        Returns the window; raises TimeoutError naming the step missed."""
        deadline = time.monotonic() + timeout
        window = self.wait_for_window(pid=saver.pid, timeout=timeout)
        steps = [
            ("the pointer hidden", lambda: not self.cursor_visible()),
            ("keyboard and pointer grabbed", lambda: self.grabs() == (True, True)),
        ]
        for what, done in steps:
            if not wait_until(done, max(0.0, deadline - time.monotonic())):
                raise TimeoutError("saver not ready within %.1f s: %s is missing"
                                   % (timeout, what))
        first = self._dump()
        if not wait_until(lambda: self._dump() != first, max(0.0, deadline - time.monotonic())):
            raise TimeoutError("saver not ready within %.1f s: it draws nothing" % timeout)
        return window

    def window_geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        f = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(f["X"]), int(f["Y"]), int(f["WIDTH"]), int(f["HEIGHT"])

    def window_name(self, window):
        return self.xdotool("getwindowname", window).rstrip("\n")

    def focused_window(self):
        out = self.xdotool("getwindowfocus", "-f", check=False).strip()
        try:
            w = int(out)
        except ValueError:
            return None
        return w if w > 1 else None

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False).strip()
        try:
            return int(out)
        except ValueError:
            return self.focused_window()

    def _lib(self):
        if self._xlib is None:
            self._xlib = _Xlib(self.display)
        return self._xlib

    def cursor_visible(self):
        try:
            return self._lib().cursor_visible()
        except RuntimeError:
            self._xlib.close()
            self._xlib = None
            return self._lib().cursor_visible()

    def grabs(self):
        return self._lib().grabs()

    def request_close(self, window):
        self._lib().request_close(window)

    def hold_keyboard(self):
        return self._lib().hold_keyboard()

    def release_keyboard(self):
        self._lib().release_keyboard()

    # ---- pixels ----
    def _dump(self):
        """The screen's pixels as raw bytes, cheap to compare."""
        if not self.framebuffer_file:
            return subprocess.run(["xwd", "-root", "-silent"], env=self.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  timeout=20, check=True).stdout
        self.xdotool("getmouselocation")  # flushes what the server has pending
        with open(os.path.join(self._fbdir, "Xvfb_screen0"), "rb") as f:
            return f.read()

    def wait_for_pictures(self, count, timeout):
        """Waits until the screen has shown count new pictures, each one
        different from the one before: as many frames at least of a program
        that changes the screen with every frame. False on the timeout."""
        seen = {"last": self._dump(), "new": 0}

        def enough():
            now = self._dump()
            if now != seen["last"]:
                seen.update(last=now, new=seen["new"] + 1)
            return seen["new"] >= count
        return wait_until(enough, timeout, interval=0.01)

    def screenshot(self, source="auto"):
        if source == "auto":
            source = "xwd" if have_tools("xwd") else "framebuffer"
        if source == "xwd":
            r = subprocess.run(["xwd", "-root", "-silent"], env=self.env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
            if r.returncode != 0:
                raise RuntimeError("xwd failed: " + r.stderr.decode(errors="replace"))
            return parse_xwd(r.stdout)
        if source == "framebuffer":
            # The server draws into this file as it goes; a flush of its
            # pending output first makes the picture current.
            self.xdotool("getmouselocation")
            with open(os.path.join(self._fbdir, "Xvfb_screen0"), "rb") as f:
                return parse_xwd(f.read())
        raise ValueError("unknown screenshot source %r" % source)

    def wait_until(self, predicate, timeout=5.0, interval=0.05):
        return wait_until(predicate, timeout, interval)
