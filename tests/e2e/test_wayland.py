"""dud and dud-hack on a Wayland session: a headless sway of the test's own,
run as an ordinary user, screenshots with grim, keys with wtype.

Run by CTest with DUD_BIN and DUD_HACK set, or by hand:
DUD_BIN=build/dud DUD_HACK=build/dud-hack python3 tests/e2e/test_wayland.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import sway  # noqa: E402

DUD = os.environ.get("DUD_BIN")
HACK = os.environ.get("DUD_HACK")


def one_line(text):
    """The text's one line, without its end; fails on more or fewer."""
    lines = [line for line in text.splitlines() if line.strip()]
    if len(lines) != 1:
        raise AssertionError("expected one line, got %r" % text)
    return lines[0]


@unittest.skipUnless(DUD and sway.available(), "needs DUD_BIN, sway, grim and wtype")
class SetupDialogTest(unittest.TestCase):
    """The setup dialog is an X11 window: on Wayland it opens through the
    session's X server and says so, and without one it ends at once with one
    line, never sitting there without a window."""

    @classmethod
    def setUpClass(cls):
        cls.sway = sway.Sway(outputs=1)
        cls.sway.start()

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    def test_without_x11_it_ends_with_one_line(self):
        for args in (["/c"], []):
            with self.subTest(args=args):
                p = self.sway.run(DUD, *args)
                self.assertEqual(p.wait(10.0), 69, p.stderr())
                self.assertIn("DISPLAY is not set", one_line(p.stderr()))

    def test_with_x11_it_opens_there_and_says_so(self):
        with harness.XServer(640, 480) as x:
            p = self.sway.run(DUD, "/c", env={"DISPLAY": x.display})
            try:
                x.wait_for_window(name="Bezier Setup", timeout=20.0)
            except TimeoutError:
                raise AssertionError(p.stderr())
            self.assertIn("through X11", one_line(p.stderr()))
            p.terminate()
            self.assertIsNotNone(p.wait(10.0))


if __name__ == "__main__":
    unittest.main()
