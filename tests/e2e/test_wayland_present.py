"""The Wayland backend presents by changes into a pool of buffers that the
compositor hands back in its own time, so a buffer reused may hold a frame
several frames old, and frames come faster than the compositor asks for
them: what reaches the screen must still be every frame exactly, as if
converted whole. dud-present-probe shows a first frame whole, then runs of
frames each changing two rectangles (tight: no event handled between them,
so frames are skipped; paced: each drawn), and every pixel of the output,
as grim takes it from a headless sway, is checked against the frame.

Run by CTest with DUD_PRESENT_PROBE set, or by hand:
DUD_PRESENT_PROBE=build/dud-present-probe python3 tests/e2e/test_wayland_present.py
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import sway  # noqa: E402

PROBE = os.environ.get("DUD_PRESENT_PROBE")
# Odd sizes: the last block of 64 columns is narrower.
WIDTH, HEIGHT = 331, 187
OUTPUT = "HEADLESS-1"
# The rectangles frames 2, 3, ... change, frame n those at n - 2 and n + 1
# of the cycle, as the probe has them.
RUN_RECTS = ((0, 0, 64, 10), (64, 5, 128, 20), (192, 30, 139, 50), (0, 60, 64, 127),
             (128, 100, 64, 1), (64, 150, 256, 37), (0, 0, 331, 3))
# Lines to the probe: a few frames of each kind, again after the other, so
# that buffers holding older frames are reused both ways.
RUNS = ("5 tight", "4 paced", "12 tight", "6 paced", "7 tight")


def packed(rgb):
    """A colour as sway.parse_ppm packs a pixel."""
    r, g, b = rgb
    return r | g << 8 | b << 16


# The palette of the whole run: the first frame's (all 256 colours differ).
COLOURS = [packed((((i * 37) & 255), ((i * 91 + 5) & 255), 255 - i)) for i in range(256)]


def frame(last):
    """Frame number last (1 the first) as rows of packed pixels."""
    index = [[(x * 7 + y * 13 + (x * y) % 5) % 200 for x in range(WIDTH)]
             for y in range(HEIGHT)]
    for n in range(2, last + 1):
        for k in (0, 3):
            rx, ry, rw, rh = RUN_RECTS[(n - 2 + k) % len(RUN_RECTS)]
            for y in range(ry, min(HEIGHT, ry + rh)):
                row = index[y]
                for x in range(rx, min(WIDTH, rx + rw)):
                    row[x] = (x * 3 + y * 11 + n * 29) % 256
    return [[COLOURS[i] for i in row] for row in index]


@unittest.skipUnless(PROBE and os.path.exists(PROBE) and sway.available(),
                     "needs DUD_PRESENT_PROBE, sway, grim and wtype")
class WaylandPresentTest(unittest.TestCase):
    def test_runs_of_changes_show_every_frame_exactly(self):
        # Drawn by damage, the screen shows whether the damage covers every
        # change; drawn whole each time, whether all of each buffer is right.
        for rerender in (False, True):
            with self.subTest(rerender=rerender), \
                    sway.Sway(outputs=1, width=WIDTH, height=HEIGHT, rerender=rerender) as s:
                p = s.popen(PROBE, "runs", env={"DUD_BACKEND": "wayland"})
                try:
                    self.assertEqual(p.stdout.readline().split()[:2], ["shown", "1"])
                    self.assertShows(s, 1)
                    for run in RUNS:
                        p.stdin.write(run + "\n")
                        p.stdin.flush()
                        said = p.stdout.readline().split()
                        self.assertEqual(said[:1], ["shown"], "the probe ended")
                        self.assertShows(s, int(said[1]), run)
                finally:
                    # The end of its input ends it.
                    try:
                        _, err = p.communicate("", timeout=10)
                    except subprocess.TimeoutExpired:
                        harness._reap(p)
                        _, err = p.communicate()
                self.assertEqual(0, p.returncode, err)
                self.assertNotIn("ERROR", err)

    def assertShows(self, s, number, run="the first"):
        want = frame(number)
        wrong = []

        def right():
            shot = s.screenshot(OUTPUT)
            wrong[:] = [((x, y), shot.rgb(x, y)) for y in range(HEIGHT)
                        for x, value in enumerate(shot._rows[y]) if value != want[y][x]]
            return not wrong
        harness.wait_until(right, timeout=20.0, interval=0.2)
        self.assertEqual(wrong[:3], [], "frame %d (after %s): %d pixels differ"
                         % (number, run, len(wrong)))


if __name__ == "__main__":
    unittest.main()
