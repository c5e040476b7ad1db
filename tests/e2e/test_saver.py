"""The saver as a user meets it: the real `dud /s` on a private X server,
driven with real key presses and pointer moves.

Each test gets a fresh server, so a saver that fails to end cannot spoil the
next test; the harness kills whatever is left. Run by CTest with DUD_BIN set,
or by hand: DUD_BIN=build/dud python3 tests/e2e/test_saver.py
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

WIDTH, HEIGHT = 800, 600
START = (100, 100)  # where the pointer rests when the saver starts
BLACK = (0, 0, 0)
# How long a saver gets to react to input that should end it, and how long
# it is watched to make sure it does not end. The first bound is there to
# catch a saver that hangs or ignores the input, and is wide enough for a
# sanitizer build on a loaded machine; how fast it reacts is measured by
# scripts/measure-response.
END_WITHIN = 5.0
STAYS_FOR = 1.0


class SaverTest(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(WIDTH, HEIGHT)
        self.x.start()
        self.addCleanup(self.x.stop)

    def start_saver(self, pointer=START, on_window=None):
        """Starts `dud /s` with the pointer at the given place and waits until
        it is ready for input and has recorded the pointer. on_window, when
        given, runs as soon as the window is found."""
        self.x.mousemove(*pointer)
        saver = self.x.run_dud("/s")
        try:
            window = self.x.wait_for_window(pid=saver.pid, timeout=10)
        except TimeoutError:
            self.fail("no saver window; exit %r, stderr: %s" % (saver.wait(0), saver.stderr()))
        if on_window:
            on_window(window)
        # The window appears before the saver has handled its first
        # messages; the pointer it first sees must be the resting one.
        try:
            self.x.wait_saver_ready(saver)
        except TimeoutError as e:
            self.fail("%s; exit %r, stderr: %s" % (e, saver.wait(0), saver.stderr()))
        self.assertTrue(saver.alive(), "the saver ended by itself: " + saver.stderr())
        return saver, window

    def assert_ends(self, saver, what):
        code = saver.wait(END_WITHIN)
        if code is None:
            saver.kill()  # a saver left running would hold the input of the next case
            self.fail("%s did not end the saver within %.1f s" % (what, END_WITHIN))
        self.assertEqual(code, 0, "%s: exit code %r, stderr: %s" % (what, code, saver.stderr()))

    def assert_stays(self, saver, what):
        self.assertIsNone(saver.wait(STAYS_FOR), "%s ended the saver" % what)

    def assert_desktop_untouched(self):
        # Nothing covers the desktop, the pointer shows and input is free.
        self.assertTrue(self.x.wait_until(
            lambda: self.x.screenshot().fraction(self.x.root_colour) > 0.99, timeout=10),
            "the desktop does not show")
        self.assertTrue(self.x.wait_until(self.x.cursor_visible, timeout=5),
                        "the pointer is hidden")
        self.assertTrue(self.x.wait_until(lambda: self.x.grabs() == (False, False), timeout=5),
                        "input is still grabbed")

    # ---- what the screen shows ----

    def test_blanks_the_whole_screen_hides_the_pointer_and_takes_the_input(self):
        blanked = []

        def blank():
            counts = self.x.screenshot().colour_counts()
            # Nothing of the desktop shows through; curves are soon drawn on
            # the black, so black need only be the commonest colour. Looked
            # at from the window's first moments, before trails build up.
            return self.x.root_colour not in counts and counts.most_common(1)[0][0] == BLACK

        def watch(_window):
            blanked.append(self.x.wait_until(blank, timeout=10, interval=0.02))

        saver, window = self.start_saver(on_window=watch)
        self.assertTrue(blanked[0], "the screen is not blanked")
        self.assertEqual(self.x.window_geometry(window), (0, 0, WIDTH, HEIGHT))
        self.assertNotIn(self.x.root_colour, self.x.screenshot().colour_counts(),
                         "the desktop shows through")
        self.assertFalse(self.x.cursor_visible(), "the pointer shows over the saver")
        self.assertEqual(self.x.grabs(), (True, True), "keyboard and pointer must be grabbed")
        self.assertEqual(self.x.focused_window(), window)
        self.x.key("space")
        self.assert_ends(saver, "space")
        self.assert_desktop_untouched()

    def test_takes_the_keyboard_once_another_program_lets_it_go(self):
        # A desktop menu held the keyboard when the saver started: the saver
        # waits for it, with the screen left uncovered, and covers it then.
        self.assertTrue(self.x.hold_keyboard())
        self.x.mousemove(*START)
        saver = self.x.run_dud("/s")
        time.sleep(1.0)
        self.assertTrue(saver.alive(), saver.stderr())
        self.assertEqual(self.x.search(pid=saver.pid), [], "covered without the keyboard")
        self.x.release_keyboard()
        try:
            self.x.wait_saver_ready(saver)
        except TimeoutError as e:
            self.fail("the saver never took over: %s" % e)
        self.x.key("a")
        self.assert_ends(saver, "a key")

    # ---- what ends it ----

    def test_any_key_ends_it_at_once_with_0(self):
        # Modifiers alone count, and Alt+F4 ends it as a key, not as a close.
        for key in ("a", "Escape", "shift", "ctrl", "F1", "alt+F4", "KP_Enter"):
            with self.subTest(key=key):
                saver, _ = self.start_saver()
                self.x.key(key)
                self.assert_ends(saver, "key %s" % key)

    def test_any_mouse_button_ends_it(self):
        for button in (1, 2, 3):
            with self.subTest(button=button):
                saver, _ = self.start_saver()
                self.x.click(button)
                self.assert_ends(saver, "button %d" % button)

    def test_moves_of_three_pixels_or_less_do_not_end_it_four_do(self):
        x0, y0 = START
        # Each case: moves that must leave it running, then the move that ends
        # it. Distances are counted from where the pointer was first seen,
        # horizontally plus vertically, and small moves add up.
        cases = [
            ([(x0 + 2, y0 + 1)], (x0 + 2, y0 + 2)),
            ([(x0 - 3, y0)], (x0 - 4, y0)),
            ([(x0, y0 + 1), (x0 + 1, y0 + 1), (x0 + 1, y0 + 2)], (x0 + 2, y0 + 2)),
            ([(x0 + 1, y0 - 1), (x0, y0)], (x0 + 10, y0)),
        ]
        for stays, ends in cases:
            with self.subTest(stays=stays, ends=ends):
                saver, _ = self.start_saver()
                for p in stays:
                    self.x.mousemove(*p)
                    self.assert_stays(saver, "a move to %s" % (p,))
                self.x.mousemove(*ends)
                self.assert_ends(saver, "a move to %s" % (ends,))

    def test_the_desktop_cannot_close_it(self):
        saver, window = self.start_saver()
        self.x.request_close(window)
        self.assert_stays(saver, "a close request")
        self.x.key("a")
        self.assert_ends(saver, "a key after the close request")

    def test_sigterm_and_sigint_end_it_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                saver, _ = self.start_saver()
                saver.signal(sig)
                self.assert_ends(saver, sig.name)
                self.assertEqual(saver.stderr(), "")
                self.assert_desktop_untouched()

    # ---- when it does not start ----

    def test_pointer_in_the_bottom_right_corner_keeps_it_from_starting(self):
        w, h = WIDTH, HEIGHT
        for corner in ((w - 1, h - 1), (w - 30, h - 30), (w - 1, h - 30), (w - 30, h - 1)):
            with self.subTest(pointer=corner):
                self.x.mousemove(*corner)
                saver = self.x.run_dud("/s")
                code = saver.wait(10)
                self.assertEqual(code, 0, "exit %r, stderr: %s" % (code, saver.stderr()))
                self.assert_desktop_untouched()
        # Just outside the square, and the other corners, it starts.
        for pointer in ((w - 31, h - 1), (w - 1, h - 31), (0, 0), (w - 1, 0), (0, h - 1)):
            with self.subTest(pointer=pointer):
                saver, _ = self.start_saver(pointer)
                self.x.key("a")
                self.assert_ends(saver, "a key")

    def test_a_second_saver_ends_at_once_and_leaves_the_first_running(self):
        first, window = self.start_saver()
        second = self.x.run_dud("/s")
        code = second.wait(10)
        self.assertEqual(code, 0, "second saver: exit %r, stderr: %s" % (code, second.stderr()))
        self.assert_stays(first, "the second start")
        self.assertIn(window, self.x.search(pid=first.pid))
        self.assertFalse(self.x.cursor_visible())
        self.assertEqual(self.x.grabs(), (True, True))
        # The first still answers input as before.
        self.x.key("a")
        self.assert_ends(first, "a key to the first saver")

    def test_no_display_gives_one_line_and_no_crash(self):
        for label, extra in (("no DISPLAY", {"DISPLAY": None}),
                             ("a display nobody serves", {"DISPLAY": ":4999"})):
            with self.subTest(label):
                saver = self.x.run_dud("/s", env=extra)
                code = saver.wait(10)
                self.assertIsNotNone(code, "it hangs without a display")
                self.assertGreaterEqual(code, 0, "killed by a signal")
                lines = [line for line in saver.stderr().splitlines() if line.strip()]
                self.assertEqual(len(lines), 1, "stderr: %r" % saver.stderr())
                self.assertNotIn("Sanitizer", lines[0])


if __name__ == "__main__":
    if not os.environ.get("DUD_BIN"):
        sys.exit("test_saver.py: set DUD_BIN to the dud program")
    unittest.main(verbosity=2)
