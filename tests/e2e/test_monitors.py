"""The saver on several monitors: the real `dud /s` on Xorg with the dummy
driver, whose monitors xrandr turns on and off while the saver runs.

Each test gets a fresh server. Run by CTest with DUD_BIN set, or by hand:
DUD_BIN=build/dud python3 tests/e2e/test_monitors.py
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import xorg_dummy  # noqa: E402
from test_password import normalized  # noqa: E402

DIALOG_FACE = (192, 192, 192)
PRIMARY, SECOND = (1024, 768), (800, 600)
# Bounds wide enough for a sanitizer build on a loaded machine; the times
# themselves are printed, and their goals are in the closing notes.
WITHIN = 10.0
STAYS_FOR = 1.0


@unittest.skipUnless(xorg_dummy.have_xorg_dummy(), "needs Xorg with the dummy driver")
class Monitors(unittest.TestCase):
    def setUp(self):
        self.x = xorg_dummy.XorgDummy([PRIMARY, SECOND])
        self.x.start()
        self.addCleanup(self.x.stop)

    def protect(self, password="abc"):
        with open(os.path.join(self.x.windir, "control.ini"), "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword="
                    + normalized(password) + b"\n")

    def start_saver(self, pointer=(100, 100)):
        return self.x.start_saver(pointer)

    def windows_of(self, saver):
        return {self.x.window_geometry(w) for w in self.x.search(pid=saver.pid)}

    def monitor_boxes(self):
        return [(x, y, w, h) for _, x, y, w, h, _ in self.x.monitors()]

    def wait_covered(self, saver, boxes=None):
        """Waits until a window of the saver lies exactly on each monitor the
        server lists (or on each box given); answers the seconds it took."""
        started = time.monotonic()
        want = lambda: set(boxes if boxes is not None else self.monitor_boxes())  # noqa: E731
        if not self.x.wait_until(lambda: want() <= self.windows_of(saver), WITHIN, 0.01):
            self.fail("monitors %r, the saver's windows %r" % (want(), self.windows_of(saver)))
        return time.monotonic() - started

    def assert_animated(self, box, what):
        """The box shows the scene: no desktop colour in it, and it changes."""
        first = self.x.screenshot()
        self.assertEqual(0, first.fraction(self.x.root_colour, box), what + " shows the desktop")
        counts = first.colour_counts(box)
        self.assertTrue(
            self.x.wait_until(lambda: self.x.screenshot().colour_counts(box) != counts, WITHIN),
            what + " does not animate")

    def prompt_on(self, box):
        x, y, w, h = box
        centre = (x + w // 2 - 100, y + h // 2 - 40, 200, 80)
        return self.x.screenshot().fraction(DIALOG_FACE, centre) > 0.3

    def test_each_monitor_shows_a_scene_of_its_own_size_and_a_key_on_any_ends_them_all(self):
        saver = self.start_saver()
        self.wait_covered(saver)
        primary, second = self.monitor_boxes()
        self.assertEqual(second, (1024, 0) + SECOND)
        self.assert_animated(primary, "the primary monitor")
        self.assert_animated(second, "the second monitor")
        # Below the smaller monitor is no monitor: nothing of the saver there.
        below = (1024, 600, 800, 168)
        self.assertTrue(self.x.screenshot().is_uniform(self.x.root_colour, below))
        self.x.mousemove(1400, 300)  # onto the second monitor
        self.x.key("a")
        self.assertEqual(0, saver.wait(WITHIN), saver.stderr())
        self.assertEqual(set(), self.windows_of(saver))

    def test_a_monitor_enabled_just_before_the_start_is_covered_from_the_start(self):
        self.x.set_monitors([PRIMARY])
        self.x.add_monitor(1, *SECOND, 1024, 0)
        saver = self.start_saver()
        # Covered once the saver is ready, without waiting for more.
        self.assertEqual(set(self.monitor_boxes()), self.windows_of(saver) & set(self.monitor_boxes()))
        self.assert_animated((1024, 0) + SECOND, "the monitor enabled last")

    def test_a_monitor_added_while_protected_is_covered_and_the_password_still_rules(self):
        self.x.set_monitors([PRIMARY])
        self.protect()
        saver = self.start_saver()
        added = (PRIMARY[0], 0) + SECOND
        self.x.add_monitor(1, *SECOND, PRIMARY[0], 0)
        took = self.wait_covered(saver, [added])
        sys.stderr.write("\n  a monitor added while protected was covered after %.3f s\n" % took)
        self.assert_animated(added, "the added monitor")
        self.x.mousemove(1400, 300)
        self.assertTrue(self.x.wait_until(lambda: self.prompt_on(added), WITHIN), "no prompt")
        self.assertIsNone(saver.wait(STAYS_FOR), "input ended a protected saver")
        self.x.type("abc")
        self.x.key("Return")
        self.assertEqual(0, saver.wait(WITHIN), saver.stderr())

    def test_with_the_primary_removed_the_other_monitor_stays_covered_and_animated(self):
        saver = self.start_saver(pointer=(1400, 300))
        self.wait_covered(saver)
        self.x.remove_monitor(0)
        self.assertTrue(self.x.wait_until(lambda: len(self.x.monitors()) == 1, WITHIN))
        (left,) = self.monitor_boxes()
        took = self.wait_covered(saver)
        sys.stderr.write("\n  the remaining monitor was covered again after %.3f s\n" % took)
        self.assert_animated(left, "the remaining monitor")
        self.assertTrue(saver.alive(), saver.stderr())
        # The input is still the saver's.
        self.assertEqual((True, True), self.x.grabs())
        self.x.key("a")
        self.assertEqual(0, saver.wait(WITHIN), saver.stderr())

    def test_the_prompt_opens_on_the_pointers_monitor_and_the_other_goes_on(self):
        self.protect()
        saver = self.start_saver()
        primary, second = self.monitor_boxes()
        self.x.mousemove(1400, 300)  # onto the second monitor: the end request
        self.assertTrue(self.x.wait_until(lambda: self.prompt_on(second), WITHIN), "no prompt")
        self.assertFalse(self.prompt_on(primary))
        self.assert_animated(primary, "the monitor without the prompt")
        self.x.key("Escape")
        self.assertTrue(self.x.wait_until(lambda: not self.prompt_on(second), WITHIN))
        self.assertIsNone(saver.wait(STAYS_FOR), "Escape ended a protected saver")
        # A key typed with the pointer on the primary asks there.
        self.x.mousemove(500, 400)
        self.assertTrue(self.x.wait_until(lambda: self.prompt_on(primary), WITHIN), "no prompt")
        self.x.type("abc")
        self.x.key("Return")
        self.assertEqual(0, saver.wait(WITHIN), saver.stderr())

    def test_the_corner_that_keeps_the_saver_away_is_that_of_the_pointers_monitor(self):
        cases = [
            ((1010, 760), False),  # the primary's bottom-right corner
            ((1810, 590), False),  # the second monitor's
            ((1000, 700), True),   # near, not in, the primary's corner
            ((1790, 560), True),
            ((1020, 590), True),   # the second's bottom-left
        ]
        for pointer, starts in cases:
            with self.subTest(pointer=pointer):
                self.x.mousemove(*pointer)
                saver = self.x.run_dud("/s")
                if starts:
                    self.x.wait_saver_ready(saver)
                    self.wait_covered(saver)
                    saver.terminate()
                    self.assertEqual(0, saver.wait(WITHIN), saver.stderr())
                else:
                    self.assertEqual(0, saver.wait(WITHIN), saver.stderr())
                    self.assertFalse(self.windows_of(saver))


if __name__ == "__main__":
    unittest.main()
