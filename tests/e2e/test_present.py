"""The ways the desktop backend presents a frame (window surface, OpenGL
look-up, renderer texture, shared-memory images of its own, and the
fall-backs), and dud-hack's backend in a host's window, all put the same
pixels on the screen, at 16, 24 and 30 bits: dud-present-probe shows
four fixed frames, each after the first as changes to the one before (see
present_probe.cpp: frames 3 and 4 show an image that missed the changes of
the frame before the last, as double buffering could), on Xvfb with Mesa's
software renderer, and every pixel of the screen is checked against the
colours the frames stand for. Each case gets a fresh server.

Run by CTest with DUD_PRESENT_PROBE set, or by hand:
DUD_PRESENT_PROBE=build/dud-present-probe python3 tests/e2e/test_present.py
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from foreign_window import ForeignWindow  # noqa: E402
from test_wayland_present import RUNS, frame as run_frame  # noqa: E402

# Odd sizes: rows of the index texture are not multiples of four bytes.
WIDTH, HEIGHT = 331, 187
SHOWS_WITHIN = 20.0
FRAMES = 4
A = ((0, 0, 64, 3), (64, 17, 128, 40), (0, 100, 64, 1))
B = ((192, 60, 64, 30), (0, 150, 128, 20))


def colour(frame, i):
    step = 2 if frame >= 4 else 1 if frame >= 2 else 0
    e = i if i < 200 else (i + 17 * step) & 255
    return ((e * 37) & 255, (e * 91 + 5) & 255, 255 - e)


def inside(rects, x, y):
    return any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects)


def index(frame, x, y):
    if frame >= 3 and inside(B, x, y):
        return (x * 5 + y * 3) % 200
    if frame >= 2 and inside(A, x, y):
        return 200 + (x * 3 + y * 11) % 56
    return (x * 7 + y * 13 + (x * y) % 5) % 200


def expected(frame):
    return [[colour(frame, index(frame, x, y)) for x in range(WIDTH)] for y in range(HEIGHT)]


# The probe in IPC and user namespaces of its own: the server cannot attach
# its shared memory, as on a remote display.
APART = ("unshare", "--user", "--map-root-user", "--ipc")

# name, environment, the server's extra arguments, what the probe runs under,
# how the probe says it presented (None: either way; the renderer takes an
# OpenGL context of its own where it can)
CASES = (
    ("surface forced", {"DUD_SDL_PRESENT": "surface"}, (), (), "other"),
    ("OpenGL forced", {"DUD_SDL_PRESENT": "gl"}, (), (), "gl"),
    ("default on a software renderer", {"DUD_SDL_PRESENT": None}, (), (), "shm"),
    # A context of too old a version: the shared-memory images take over.
    ("OpenGL forced, version too old",
     {"DUD_SDL_PRESENT": "gl", "MESA_GL_VERSION_OVERRIDE": "1.4"}, (), (), "shm"),
    ("renderer texture", {"DUD_SDL_PRESENT": "texture"}, (), (), None),
    ("shared memory forced", {"DUD_SDL_PRESENT": "shm"}, (), (), "shm"),
    # Without MIT-SHM, or with memory the server cannot reach, the window
    # surface takes over (and sends its pixels over the connection).
    ("default without MIT-SHM", {"DUD_SDL_PRESENT": None}, ("-extension", "MIT-SHM"), (),
     "other"),
    ("shared memory forced, out of the server's reach", {"DUD_SDL_PRESENT": "shm"}, (), APART,
     "other"),
)


def can_run_apart():
    try:
        return subprocess.run(APART + ("true",), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class PresentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.binary = os.environ.get("DUD_PRESENT_PROBE")
        if not cls.binary or not os.path.exists(cls.binary):
            raise unittest.SkipTest("DUD_PRESENT_PROBE does not name the built probe")
        cls.frames = {frame: expected(frame) for frame in range(1, FRAMES + 1)}

    def mismatches(self, x, want, slack=0):
        shot = x.screenshot()
        wrong = []
        for y in range(HEIGHT):
            for px in range(WIDTH):
                got = shot.rgb(px, y)
                if got != want[y][px] and (
                        not slack or max(abs(a - b) for a, b in zip(got, want[y][px])) > slack):
                    wrong.append(((px, y), got, want[y][px]))
        return wrong

    def shows(self, x, want, slack=0):
        wrong = []

        def right():
            wrong[:] = self.mismatches(x, want, slack)
            return not wrong
        harness.wait_until(right, timeout=SHOWS_WITHIN, interval=0.2)
        return wrong

    def test_every_way_shows_the_same_pixels(self):
        apart = can_run_apart()
        for name, env, server_args, prefix, path in CASES:
            with self.subTest(name):
                if prefix and not apart:
                    self.skipTest("unshare cannot make user and IPC namespaces here")
                self.check(env, server_args, prefix, path)

    def test_screens_of_16_and_30_bits_show_the_frames_to_their_precision(self):
        # A window of 8-bit channels on them (the screen converts it), so
        # the shared-memory images and their double buffering are taken
        # there too; slack: what the screen's channels round away.
        for depth, slack in ((16, 8), (30, 1)):
            with self.subTest(depth=depth):
                self.check({"DUD_SDL_PRESENT": None}, (), (), "shm", depth, slack)

    def test_dud_hacks_backend_shows_the_frames_in_a_given_window_at_every_depth(self):
        # A host's window as large as the screen: the scene at the window's
        # size, whose picture takes the frames after the first as changes.
        for depth, slack in ((16, 8), (24, 0), (30, 1)):
            with self.subTest(depth=depth):
                with harness.XServer(WIDTH, HEIGHT, depth=depth) as x, \
                        ForeignWindow(x.display, 0, 0, WIDTH, HEIGHT) as w:
                    self.run_frames(x, [self.binary, "host", hex(w.id)], x.env(), "host", slack)

    def check(self, env, server_args, prefix, path, depth=24, slack=0):
        with harness.XServer(WIDTH, HEIGHT, depth=depth, extra_args=server_args) as x:
            self.run_frames(x, list(prefix) + [self.binary], x.env(**env), path, slack)

    def run_frames(self, x, args, env, path, slack):
        p = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        said = 3 if path else 2
        try:
            for frame in range(1, FRAMES + 1):
                if frame > 1:
                    p.stdin.write("next\n")
                    p.stdin.flush()
                self.assertEqual(p.stdout.readline().split()[:said],
                                 ["shown", str(frame), path][:said])
                wrong = self.shows(x, self.frames[frame], slack)
                self.assertEqual(wrong[:3], [], "%d pixels differ in frame %d"
                                 % (len(wrong), frame))
        finally:
            p.kill()
            _, err = p.communicate(timeout=10)
        self.assertNotIn("ERROR", err)

    def test_runs_of_changes_through_the_shared_memory_images(self):
        # Frames one right after the other (tight runs) wait for the image
        # that the server may still be copying; rectangles overlap now and
        # then, and the last block of a row is narrower.
        with harness.XServer(WIDTH, HEIGHT) as x:
            p = subprocess.Popen([self.binary, "runs"], env=x.env(DUD_SDL_PRESENT="shm"),
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
            try:
                self.assertEqual(p.stdout.readline().split(), ["shown", "1", "shm"])
                for run in ("",) + RUNS:
                    if run:
                        p.stdin.write(run + "\n")
                        p.stdin.flush()
                        said = p.stdout.readline().split()
                        self.assertEqual(said[:1] + said[2:], ["shown", "shm"], run)
                        number = int(said[1])
                    else:
                        number = 1
                    want = [[(v & 255, v >> 8 & 255, v >> 16 & 255) for v in row]
                            for row in run_frame(number)]
                    wrong = self.shows(x, want)
                    self.assertEqual(wrong[:3], [], "%d pixels differ in frame %d (after %s)"
                                     % (len(wrong), number, run or "the first"))
            finally:
                p.kill()
                _, err = p.communicate(timeout=10)
            self.assertNotIn("ERROR", err)


if __name__ == "__main__":
    unittest.main()
