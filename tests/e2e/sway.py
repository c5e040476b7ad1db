"""End-to-end harness for Wayland: a headless sway of its own, run as an
ordinary user, with its outputs drawn in software.

Python 3 standard library only. Needs sway, swaymsg, grim and wtype on PATH
(or, with sway_prefix, inside another system root: see debian_root.py).

    import sway
    with sway.Sway(outputs=2) as s:                   # HEADLESS-1, HEADLESS-2
        saver = s.run(os.environ["DUD_BIN"], "/s")    # harness.DudProcess
        s.wait_covered(["HEADLESS-1", "HEADLESS-2"])  # every pixel off the background
        s.key("a")                                    # one key through a virtual keyboard
        assert saver.wait(5.0) == 0

Sway(outputs=2, width=640, height=480, command_prefix=(), rerender=False)
    Starts `sway -c CONFIG` with WLR_BACKENDS=headless, WLR_HEADLESS_OUTPUTS,
    WLR_RENDERER=pixman, WLR_LIBINPUT_NO_DEVICES=1 and no X server. When this
    process is root, sway and everything run through the harness run as the
    user nobody (a compositor is a user's program, and the protocols it
    offers differ for root); XDG_RUNTIME_DIR is a fresh directory of mode
    0700 owned by that user. Every output is width x height at scale 1, laid
    out left to right, painted BACKGROUND. command_prefix goes before every
    command run (sway included), e.g. a chroot into another system root.
    rerender: sway draws each output frame whole from the surfaces' current
    buffers instead of only what they damaged, so that a screenshot shows
    all of every buffer shown, not just the parts damaged over time.
    Attributes: socket (the WAYLAND_DISPLAY name), runtime_dir, windir (a
    DUD_WINDIR the user can write), tmp.
    env(**extra) -> dict: a small environment for a client: PATH, HOME,
        XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DUD_WINDIR, the sanitizer options;
        no DISPLAY. A value of None removes that variable.
    run(binary, *args, env=None) -> harness.DudProcess, as the user.
    popen(binary, *args, env=None) -> subprocess.Popen, as the user, with
        text pipes for stdin, stdout and stderr.
    swaymsg(*args, json_reply=False) -> reply text, or parsed JSON.
    outputs() -> [(name, x, y, width, height)] of the active outputs.
    create_output() -> the new output's name.
    screenshot(output) -> harness.Image (grim, PPM).
    wait_covered(names, timeout=30.0) -> {name: Image}: waits until no pixel
        of each named output shows the background; raises TimeoutError.
    wait_changed(name, before, timeout=10.0) -> Image: waits until the output
        differs from the image before; raises TimeoutError.
    key(*names), type(text): wtype, one virtual keyboard per call.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

import harness

BACKGROUND = (0x20, 0x40, 0xA0)
NOBODY = 65534
NOGROUP = 65534

__all__ = ["BACKGROUND", "Sway", "parse_ppm", "available"]


def available():
    """True when the programs the harness drives are installed."""
    return harness.have_tools("sway", "swaymsg", "grim", "wtype")


def parse_ppm(data):
    """A binary PPM (P6, maxval 255) as a harness.Image."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("short PPM")
    # Each pixel as one 32-bit value, red in the low byte, so that counting
    # colours stays fast.
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        quad = bytearray(width * 4)
        quad[0::4], quad[1::4], quad[2::4] = line[0::3], line[1::3], line[2::3]
        rows.append(memoryview(bytes(quad)).cast("I"))
    return harness.Image(width, height, rows,
                         lambda v: (v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF))


class Sway:
    def __init__(self, outputs=2, width=640, height=480, command_prefix=(), rerender=False):
        self.count = outputs
        self.rerender = rerender
        self.width = width
        self.height = height
        self.prefix = list(command_prefix)
        self.as_user = os.geteuid() == 0
        self.tmp = None
        self.proc = None
        self.socket = None
        self._ipc = None
        self._procs = []
        self._keeper = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # ---- the compositor ----
    def _user_cmd(self, args):
        cmd = list(args)
        if self.as_user:
            cmd = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOGROUP,
                   "--clear-groups", "--"] + cmd
        return self.prefix + cmd

    def _own(self, path, mode):
        os.chmod(path, mode)
        if self.as_user:
            os.chown(path, NOBODY, NOGROUP)

    def start(self):
        self.tmp = tempfile.mkdtemp(prefix="dud-sway-")
        os.chmod(self.tmp, 0o755)
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime_dir)
        self._own(self.runtime_dir, 0o700)
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)
        self._own(self.home, 0o755)
        self.windir = os.path.join(self.tmp, "windir")
        os.mkdir(self.windir)
        self._own(self.windir, 0o755)
        colour = "#%02x%02x%02x" % BACKGROUND
        lines = ["xwayland disable", "output * bg %s solid_color" % colour]
        for i in range(self.count):
            lines.append("output HEADLESS-%d mode %dx%d position %d 0 scale 1"
                         % (i + 1, self.width, self.height, i * self.width))
        config = os.path.join(self.tmp, "config")
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(config, 0o644)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "WLR_BACKENDS": "headless",
            "WLR_HEADLESS_OUTPUTS": str(self.count),
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
        }
        self._log = open(os.path.join(self.tmp, "sway.log"), "w+b")
        self.proc = subprocess.Popen(self._user_cmd(
            ["sway", "-c", config] + (["-D", "damage=rerender"] if self.rerender else [])), env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT)
        harness._LIVE.append(self.proc)

        def ready():
            if self.proc.poll() is not None:
                raise RuntimeError("sway ended at start: " + self.log())
            names = os.listdir(self.runtime_dir)
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            way = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            if not ipc or not way:
                return False
            self._ipc = os.path.join(self.runtime_dir, ipc[0])
            self.socket = way[0]
            try:
                return len(self.outputs()) == self.count
            except subprocess.CalledProcessError:
                return False

        if not harness.wait_until(ready, timeout=20.0):
            raise TimeoutError("sway did not come up: " + self.log())
        # A seat without devices gains a keyboard only while a virtual one
        # lives, and a client learns of it only after the compositor says
        # so: keys sent by a keyboard made just for them would come before
        # that. One virtual keyboard lives as long as the compositor, as a
        # real seat's does.
        self._keeper = subprocess.Popen(self._user_cmd(["wtype", "-s", "86400000"]),
                                        env=self.env(), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        harness._LIVE.append(self._keeper)

        def has_keyboard():
            inputs = self.swaymsg("-t", "get_inputs", json_reply=True)
            return any(i.get("type") == "keyboard" for i in inputs)

        if not harness.wait_until(has_keyboard, timeout=10.0):
            raise TimeoutError("the seat got no keyboard")

    def log(self):
        self._log.flush()
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")[-3000:]

    def stop(self):
        for p in self._procs:
            p.close()
        self._procs = []
        if self._keeper:
            harness._reap(self._keeper)
            self._keeper = None
        if self.proc:
            harness._reap(self.proc)
            self.proc = None
            self._log.close()
        if self.tmp and os.environ.get("DUD_E2E_KEEP") != "1":
            shutil.rmtree(self.tmp, ignore_errors=True)

    # ---- clients ----
    def env(self, **extra):
        e = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "WAYLAND_DISPLAY": self.socket,
            "DUD_WINDIR": self.windir,
            "SWAYSOCK": self._ipc,
        }
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "LANG", "LC_ALL"):
            if k in os.environ:
                e[k] = os.environ[k]
        for k, v in extra.items():
            if v is None:
                e.pop(k, None)
            else:
                e[k] = str(v)
        return e

    def run(self, binary, *args, env=None, pass_fds=()):
        p = harness.DudProcess(self._user_cmd([binary, *args]), self.env(**(env or {})),
                               self.tmp, pass_fds=pass_fds)
        self._procs.append(p)
        return p

    def popen(self, binary, *args, env=None):
        p = subprocess.Popen(self._user_cmd([binary, *args]), env=self.env(**(env or {})),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        harness._LIVE.append(p)
        return p

    def _tool(self, args, timeout=10, binary_output=False):
        r = subprocess.run(self._user_cmd(args), env=self.env(), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout, check=True)
        return r.stdout if binary_output else r.stdout.decode("utf-8", "replace")

    def swaymsg(self, *args, json_reply=False):
        out = self._tool(["swaymsg", "-s", self._ipc, *args])
        return json.loads(out) if json_reply else out

    def outputs(self):
        found = []
        for o in self.swaymsg("-t", "get_outputs", json_reply=True):
            if o.get("active"):
                r = o["rect"]
                found.append((o["name"], r["x"], r["y"], r["width"], r["height"]))
        return sorted(found)

    def create_output(self):
        before = {o[0] for o in self.outputs()}
        self.swaymsg("create_output")
        new = []

        def appeared():
            new[:] = [o[0] for o in self.outputs() if o[0] not in before]
            return bool(new)

        if not harness.wait_until(appeared, timeout=10.0):
            raise TimeoutError("no output was created")
        # As small as the others, so that screenshots stay quick.
        self.swaymsg("output", new[0], "mode", "%dx%d" % (self.width, self.height))
        return new[0]

    def screenshot(self, output):
        return parse_ppm(self._tool(["grim", "-t", "ppm", "-o", output, "-"],
                                    binary_output=True))

    def wait_covered(self, names, timeout=30.0):
        shots = {}

        def covered():
            for n in names:
                shots[n] = self.screenshot(n)
                if shots[n].colour_counts().get(BACKGROUND):
                    return False
            return True

        if not harness.wait_until(covered, timeout=timeout, interval=0.2):
            raise TimeoutError("not covered: %s" % [n for n in names
                                                    if shots.get(n) is None or
                                                    shots[n].colour_counts().get(BACKGROUND)])
        return shots

    def wait_changed(self, name, before, timeout=10.0):
        shot = []

        def changed():
            shot[:] = [self.screenshot(name)]
            return shot[0].colour_counts() != before.colour_counts()

        if not harness.wait_until(changed, timeout=timeout, interval=0.2):
            raise TimeoutError("%s did not change" % name)
        return shot[0]

    def key(self, *names):
        args = []
        for n in names:
            args += ["-k", n]
        self._tool(["wtype", *args])

    def type(self, text):
        self._tool(["wtype", "--", text])
