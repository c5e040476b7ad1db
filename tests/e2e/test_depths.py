"""The saver, the setup dialog and dud-hack on X screens of 16, 24 and 30
bits: each shows its real colours, whatever the screen's channel layout.
Each case gets a fresh server.

Run by CTest with DUD_BIN and DUD_HACK set, or by hand:
DUD_BIN=build/dud DUD_HACK=build/dud-hack python3 tests/e2e/test_depths.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from foreign_window import ForeignWindow  # noqa: E402

WIDTH, HEIGHT = 640, 480
DEPTHS = (16, 24, 30)
DIALOG_FACE = (192, 192, 192)
BLACK = (0, 0, 0)
DRAWS_WITHIN = 20.0
PROMPTLY = 5.0


def near(colour, target, slack=10):
    """Equal but for what a screen of fewer bits a channel rounds away."""
    return all(abs(a - b) <= slack for a, b in zip(colour, target))


class DepthTest(unittest.TestCase):
    def server(self, depth):
        x = harness.XServer(WIDTH, HEIGHT, depth=depth)
        x.start()
        self.addCleanup(x.stop)
        return x

    def coloured(self, x, box):
        """Pixels in box that are neither black nor near the root's colour."""
        counts = x.screenshot().colour_counts(box)
        return sum(n for c, n in counts.items() if c != BLACK and not near(c, x.root_colour))

    def test_the_saver_covers_the_screen_in_colour(self):
        for depth in DEPTHS:
            with self.subTest(depth=depth):
                x = self.server(depth)
                x.mousemove(100, 100)
                saver = x.run_dud("/s")
                try:
                    x.wait_saver_ready(saver)
                except TimeoutError as e:
                    self.fail("%s; exit %r, stderr: %s" % (e, saver.wait(0), saver.stderr()))
                box = (0, 0, WIDTH, HEIGHT)
                self.assertTrue(x.wait_until(lambda: self.coloured(x, box) > 0,
                                             timeout=DRAWS_WITHIN), "no colour drawn")
                shot = x.screenshot()
                root = sum(n for c, n in shot.colour_counts().items() if near(c, x.root_colour))
                self.assertEqual(root, 0, "the desktop shows through")
                saver.terminate()
                self.assertEqual(saver.wait(PROMPTLY), 0, saver.stderr())

    def test_the_setup_dialog_is_drawn_in_its_grey(self):
        for depth in DEPTHS:
            with self.subTest(depth=depth):
                x = self.server(depth)
                setup = x.run_dud("/c")
                window = x.wait_for_window(name="Bezier Setup", timeout=10)
                box = x.window_geometry(window)

                def grey():
                    counts = x.screenshot().colour_counts(box)
                    face = sum(n for c, n in counts.items() if near(c, DIALOG_FACE))
                    return face > 0.3 * box[2] * box[3]
                self.assertTrue(x.wait_until(grey, timeout=DRAWS_WITHIN),
                                "the dialog is not drawn in its grey; stderr: %s"
                                % setup.stderr())
                x.key("Escape")
                self.assertEqual(setup.wait(PROMPTLY), 1, setup.stderr())

    def test_dud_hack_draws_into_a_window_of_the_screens_depth(self):
        hack_binary = os.environ.get("DUD_HACK")
        if not hack_binary:
            self.skipTest("DUD_HACK is not set")
        for depth in DEPTHS:
            with self.subTest(depth=depth):
                x = self.server(depth)
                for size in ((WIDTH, HEIGHT), (160, 120)):  # whole, and shrunk
                    w = ForeignWindow(x.display, 0, 0, *size)
                    self.addCleanup(w.close)
                    hack = x.run_dud("-window-id", hex(w.id), "-beziers", "6", "-pen-width",
                                     "40", binary=hack_binary)
                    box = (0, 0) + size
                    self.assertTrue(x.wait_until(lambda: self.coloured(x, box) > 0,
                                                 timeout=DRAWS_WITHIN),
                                    "nothing drawn at %r; exit %r, stderr: %s"
                                    % (size, hack.wait(0), hack.stderr()))
                    hack.terminate()
                    self.assertEqual(hack.wait(PROMPTLY), 0, hack.stderr())
                    w.destroy()


if __name__ == "__main__":
    if not os.environ.get("DUD_BIN"):
        sys.exit("test_depths.py: set DUD_BIN to the dud program")
    unittest.main(verbosity=2)
