"""An X server with real monitors for the end-to-end tests: Xorg with the
dummy video driver, which gives RandR sixteen outputs (DUMMY0 to DUMMY15) that
xrandr turns on, off and around as a user's cables and settings would. Xvfb
has one screen and no outputs, so the tests of several monitors run here.

XorgDummy(monitors=((1024, 768),), root_colour=ROOT_COLOUR) is an XServer
(see harness.py) with the same helpers; it differs in:
    - the server: `Xorg -displayfd FD -config F -configdir D -logfile L
      -nolisten tcp -noreset -novtswitch -sharevts`, with a configuration
      written into its temporary directory (the dummy driver, no input
      devices but the server's own virtual ones, which XTEST drives), run as
      the current user;
    - the screen's pixels come from xwd, as the dummy has no framebuffer file.
    set_monitors(sizes): sizes[i] is (width, height) for DUMMYi, or None to
        turn it off; the monitors stand left to right from (0, 0) in that
        order and the first one turned on is the primary. Waits until the
        server lists exactly them.
    add_monitor(index, width, height, x, y), remove_monitor(index)
    monitors() -> [(name, x, y, width, height, primary)] as the server lists
        them (xrandr --listmonitors).
Sizes are among the dummy's modes (1024x768, 800x600, 1280x1024, 1920x1080,
640x480 and others that `xrandr` shows).
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

_CONFIG = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AllowMouseOpenFail" "true"
    Option "DontVTSwitch" "true"
    Option "PciForceNone" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 192000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4096 2048
    EndSubSection
EndSection
"""

_MONITOR_LINE = re.compile(r"^\s*\d+:\s+\+(\*?)(\S+)\s+(\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)")


def have_xorg_dummy():
    return harness.have_tools("Xorg", "xrandr", "xwd", "xdotool") and os.path.exists(
        "/usr/lib/xorg/modules/drivers/dummy_drv.so")


class XorgDummy(harness.XServer):
    def __init__(self, monitors=((1024, 768),), root_colour=harness.ROOT_COLOUR):
        width, height = monitors[0]
        super().__init__(width, height, 24, None, root_colour, framebuffer_file=False)
        self._initial = list(monitors)

    def start(self):
        if not have_xorg_dummy():
            raise RuntimeError("the tests of several monitors need Xorg with the dummy driver, "
                               "xrandr, xwd and xdotool")
        self._tmp = tempfile.mkdtemp(prefix="dud-e2e-xorg-")
        self.windir = os.path.join(self._tmp, "windir")
        os.mkdir(self.windir)
        os.mkdir(os.path.join(self._tmp, "xorg.conf.d"))
        with open(os.path.join(self._tmp, "xorg.conf"), "w") as f:
            f.write(_CONFIG)
        with open(os.path.join(self._tmp, "xorg.out"), "wb") as log:
            if self._launch(log):
                self.set_monitors(self._initial)
                self._dress_root()
                return self
        sys.stderr.write(self._log_tail())
        self.stop()
        raise RuntimeError("could not start Xorg with the dummy driver")

    def _log_tail(self):
        try:
            with open(os.path.join(self._tmp, "xorg.log"), errors="replace") as f:
                return "".join(line for line in f.readlines()[-30:] if "(EE)" in line)
        except OSError:
            return ""

    def _launch(self, log):
        read_end, write_end = os.pipe()
        args = ["Xorg", "-displayfd", str(write_end),
                "-config", os.path.join(self._tmp, "xorg.conf"),
                "-configdir", os.path.join(self._tmp, "xorg.conf.d"),
                "-logfile", os.path.join(self._tmp, "xorg.log"),
                "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts"]
        server = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  pass_fds=(write_end,))
        os.close(write_end)
        harness._LIVE.append(server)
        number = harness.read_display_number(read_end, 30)
        if not number.strip().isdigit() or server.poll() is not None:
            harness._reap(server)
            return False
        self.display = ":%d" % int(number)
        if not harness.wait_until(self._answers, timeout=15):
            harness._reap(server)
            self.display = None
            return False
        self._server = server
        self._lib().cursor_visible()
        return True

    # ---- monitors ----
    def xrandr(self, *args):
        r = subprocess.run(["xrandr", *map(str, args)], env=self.env(), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=20)
        if r.returncode != 0:
            raise RuntimeError("xrandr %s failed: %s" % (" ".join(map(str, args)),
                                                         r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def monitors(self):
        out = []
        for line in self.xrandr("--listmonitors").splitlines():
            m = _MONITOR_LINE.match(line)
            if m:
                primary, name, w, h, x, y = m.groups()
                out.append((name, int(x), int(y), int(w), int(h), primary == "*"))
        return out

    def _mode(self, index, width, height):
        mode = "%dx%d" % (width, height)
        # A mode the output does not list yet is added from the screen's.
        subprocess.run(["xrandr", "--addmode", "DUMMY%d" % index, mode], env=self.env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return mode

    def _wait_listed(self, expected):
        if not harness.wait_until(lambda: sorted(self.monitors()) == sorted(expected), 10):
            raise RuntimeError("the server lists %r, not %r" % (self.monitors(), expected))

    def set_monitors(self, sizes):
        args, expected, x, primary = [], [], 0, True
        for index in range(16):
            size = sizes[index] if index < len(sizes) else None
            name = "DUMMY%d" % index
            if size is None:
                if index < len(sizes) or any(m[0] == name for m in self.monitors()):
                    args += ["--output", name, "--off"]
                continue
            args += ["--output", name, "--mode", self._mode(index, *size), "--pos", "%dx0" % x]
            if primary:
                args.append("--primary")
            expected.append((name, x, 0, size[0], size[1], primary))
            x += size[0]
            primary = False
        self.xrandr(*args)
        self._wait_listed(expected)
        self.width, self.height = sizes[0] if sizes and sizes[0] else (self.width, self.height)

    def add_monitor(self, index, width, height, x, y):
        self.xrandr("--output", "DUMMY%d" % index, "--mode", self._mode(index, width, height),
                    "--pos", "%dx%d" % (x, y))

    def remove_monitor(self, index):
        self.xrandr("--output", "DUMMY%d" % index, "--off")
