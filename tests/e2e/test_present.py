"""The ways the desktop backend presents a frame (window surface, OpenGL
look-up, renderer texture, and the OpenGL path's fall-back) all put the
same pixels on the screen: dud-present-probe shows two fixed frames, the
second as changes to the first, on Xvfb with Mesa's software renderer, and
every pixel of the screen is checked against the colours the frames stand
for. Each case gets a fresh server.

Run by CTest with DUD_PRESENT_PROBE set, or by hand:
DUD_PRESENT_PROBE=build/dud-present-probe python3 tests/e2e/test_present.py
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Odd sizes: rows of the index texture are not multiples of four bytes.
WIDTH, HEIGHT = 331, 187
SHOWS_WITHIN = 20.0
CHANGED = ((0, 0, 64, 3), (64, 17, 128, 40), (0, 100, 64, 1))


def colour(step, i):
    e = i if i < 200 else (i + 17 * step) & 255
    return ((e * 37) & 255, (e * 91 + 5) & 255, 255 - e)


def index(step, x, y):
    if step == 0:
        return (x * 7 + y * 13 + (x * y) % 5) % 200
    return 200 + (x * 3 + y * 11) % 56


def expected(step):
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            inside = step and any(rx <= x < rx + rw and ry <= y < ry + rh
                                  for rx, ry, rw, rh in CHANGED)
            row.append(colour(step, index(1 if inside else 0, x, y)))
        rows.append(row)
    return rows


# name, environment, how the probe says it presented (None: either way; the
# renderer takes an OpenGL context of its own where it can)
CASES = (
    ("surface forced", {"DUD_SDL_PRESENT": "surface"}, "other"),
    ("OpenGL forced", {"DUD_SDL_PRESENT": "gl"}, "gl"),
    ("default on a software renderer", {"DUD_SDL_PRESENT": None}, "other"),
    # A context of too old a version: the window surface takes over.
    ("OpenGL forced, version too old",
     {"DUD_SDL_PRESENT": "gl", "MESA_GL_VERSION_OVERRIDE": "1.4"}, "other"),
    ("renderer texture", {"DUD_SDL_PRESENT": "texture"}, None),
)


class PresentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.binary = os.environ.get("DUD_PRESENT_PROBE")
        if not cls.binary or not os.path.exists(cls.binary):
            raise unittest.SkipTest("DUD_PRESENT_PROBE does not name the built probe")
        cls.frames = (expected(0), expected(1))

    def mismatches(self, x, step):
        shot = x.screenshot()
        want = self.frames[step]
        wrong = []
        for y in range(HEIGHT):
            for px in range(WIDTH):
                got = shot.rgb(px, y)
                if got != want[y][px]:
                    wrong.append(((px, y), got, want[y][px]))
        return wrong

    def shows(self, x, step):
        wrong = []

        def right():
            wrong[:] = self.mismatches(x, step)
            return not wrong
        harness.wait_until(right, timeout=SHOWS_WITHIN, interval=0.2)
        return wrong

    def test_every_way_shows_the_same_pixels(self):
        for name, env, path in CASES:
            with self.subTest(name), harness.XServer(WIDTH, HEIGHT) as x:
                p = subprocess.Popen([self.binary], env=x.env(**env), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    self.assertEqual(p.stdout.readline().split()[:3 if path else 2],
                                     ["shown", "1", path][:3 if path else 2])
                    wrong = self.shows(x, 0)
                    self.assertEqual(wrong[:3], [], "%d pixels differ in the first frame"
                                     % len(wrong))
                    p.stdin.write("next\n")
                    p.stdin.flush()
                    self.assertEqual(p.stdout.readline().split()[:3 if path else 2],
                                     ["shown", "2", path][:3 if path else 2])
                    wrong = self.shows(x, 1)
                    self.assertEqual(wrong[:3], [], "%d pixels differ after the changes"
                                     % len(wrong))
                finally:
                    p.kill()
                    _, err = p.communicate(timeout=10)
                self.assertNotIn("ERROR", err)


if __name__ == "__main__":
    unittest.main()
