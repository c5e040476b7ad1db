"""dud-hack as a screen-saver host meets it: the real binary on a private X
server, drawing into a window that the test makes (as a host would), into
the root window, or into a window of its own.

Run by CTest with DUD_HACK set, or by hand:
DUD_HACK=build/dud-hack python3 tests/e2e/test_hack.py
"""

import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from foreign_window import ForeignWindow  # noqa: E402

HACK = os.environ.get("DUD_HACK")
WIDTH, HEIGHT = 800, 600
BLACK = (0, 0, 0)
# Settings that fill the window with colour quickly, so a test waits less
# for the first coloured pixels in the part it looks at.
BOLD = ["-beziers", "6", "-pen-width", "40"]
# The widest pen in the most copies about the centre: a test that sees only
# a small part of the scene, around its centre, sees drawing at once.
WIDEST = ["-beziers", "20", "-symmetry", "32", "-pen-width", "200"]
DRAWS_WITHIN = 20.0
# How long dud-hack gets to end once told to: a bound that catches a hang,
# wide enough for a sanitizer build on a loaded machine; how fast it ends is
# not what these tests check.
PROMPTLY = 5.0


def read_ppm(path):
    """Width, height and the red, green, blue bytes of a binary pixmap."""
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, top, pixels = data.split(maxsplit=4)
    assert magic == b"P6" and top == b"255", data[:20]
    return int(width), int(height), pixels


class HackTest(unittest.TestCase):
    def setUp(self):
        if not HACK:
            self.skipTest("DUD_HACK is not set")
        self.x = harness.XServer(WIDTH, HEIGHT)
        self.x.start()
        self.addCleanup(self.x.stop)

    def run_hack(self, *args, env=None):
        return self.x.run_dud(*args, env=env, binary=HACK)

    def window(self, x, y, width, height):
        w = ForeignWindow(self.x.display, x, y, width, height)
        self.addCleanup(w.close)
        return w

    def coloured(self, box, image=None):
        """Pixels in box that are neither black nor the root's colour."""
        image = image or self.x.screenshot()
        counts = image.colour_counts(box)
        return sum(n for c, n in counts.items() if c not in (BLACK, self.x.root_colour))

    def screen_window(self):
        """A window over the whole screen, for a case that runs dud-hack
        more than once: the root window would keep the last run's pixels and
        pass for the next run's drawing."""
        w = self.window(0, 0, WIDTH, HEIGHT)
        self.addCleanup(w.destroy)
        return w

    def assert_draws(self, hack, box):
        if not self.x.wait_until(lambda: self.coloured(box) > 0, timeout=DRAWS_WITHIN):
            self.fail("nothing drawn in %r; exit %r, stderr: %s"
                      % (box, hack.wait(0), hack.stderr()))

    def assert_nothing_outside(self, box):
        image = self.x.screenshot()
        everything = image.colour_counts()
        everything.subtract(image.colour_counts(box))
        stray = {c: n for c, n in everything.items() if n > 0 and c != self.x.root_colour}
        self.assertEqual(stray, {}, "pixels drawn outside %r" % (box,))

    def assert_ends(self, hack, within, code, what):
        got = hack.wait(within)
        if got is None:
            hack.kill()
            self.fail("%s did not end dud-hack within %.1f s" % (what, within))
        self.assertEqual(got, code, "%s: stderr: %s" % (what, hack.stderr()))

    def test_draws_inside_the_window_it_is_given_and_nowhere_else(self):
        # The ways a host names its window; the variable wins over --root,
        # as XScreenSaver passes both.
        cases = [
            ("-window-id in hex", lambda w: (["-window-id", hex(w.id)], None)),
            ("--window-id= in decimal", lambda w: (["--window-id=%d" % w.id], None)),
            ("XSCREENSAVER_WINDOW", lambda w: (["--root"], {"XSCREENSAVER_WINDOW": hex(w.id)})),
        ]
        for name, how in cases:
            with self.subTest(name):
                w = self.window(120, 90, 320, 200)
                args, env = how(w)
                hack = self.run_hack(*args, env=env)
                self.assert_draws(hack, w.box)
                self.assert_nothing_outside(w.box)
                hack.terminate()
                self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")
                w.destroy()

    def test_a_window_past_the_scene_s_bounds_is_drawn_enlarged(self):
        # 30000 x 30000 with its middle on the screen's: the scene is drawn
        # at an eighth of that and shown 8 x 8 each, so the screen's part of
        # the window shows squares of 8 x 8 pixels of one colour. The screen
        # shows only 100 x 75 of the scene's 3750 x 3750 pixels, which a
        # curve of the bold settings may take a minute or more to pass: the
        # widest pen in the most copies about the centre (the part shown)
        # reaches it within the first frames. Several pictures are checked
        # as the drawing and the palette go on.
        x0, y0 = WIDTH // 2 - 15000, HEIGHT // 2 - 15000
        w = self.window(x0, y0, 30000, 30000)
        hack = self.run_hack("-window-id", hex(w.id), *WIDEST)
        self.assert_draws(hack, (0, 0, WIDTH, HEIGHT))
        for _ in range(5):
            image = self.x.screenshot()
            # The squares start at the window's origin, a multiple of 8 away.
            for by in range((y0 % 8), HEIGHT - 8, 8):
                for bx in range((x0 % 8), WIDTH - 8, 8):
                    first = image.rgb(bx, by)
                    if first == BLACK:
                        continue
                    block = image.colour_counts((bx, by, 8, 8))
                    self.assertEqual(set(block), {first},
                                     "the 8 x 8 square at %d,%d is not one colour" % (bx, by))
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")

    def test_a_long_run_by_changes_shows_exactly_its_last_frame(self):
        # One curve with a short trail: most frames after the first go by
        # their changes (only those blocks converted, only their rectangles
        # put), drawing and erasing as the palette moves. After a run of
        # them the window must show exactly the colours of the last frame,
        # which dud-hack writes at its end. An odd size: a row's last block
        # is narrower.
        box = (37, 23, 701, 517)
        w = self.window(*box)
        last = os.path.join(self.x.windir, "last-frame.ppm")
        hack = self.run_hack("-window-id", hex(w.id), "-symmetry", "1", "-trail-length", "10",
                             env={"DUD_STATS": "1", "DUD_HACK_LAST_FRAME": last})
        self.assert_draws(hack, box)
        self.assertTrue(self.x.wait_for_pictures(60, timeout=60),
                        "fewer than 60 frames: " + hack.stderr())
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")
        converted = re.search(r"([0-9.]+) % of their pixels converted", hack.stderr())
        self.assertIsNotNone(converted, hack.stderr())
        # How much a frame changes follows the random scene; a run whose
        # frames all went whole converts everything.
        self.assertLess(float(converted.group(1)), 95.0, "no frame went by its changes")
        width, height, rgb = read_ppm(last)
        self.assertEqual((width, height), box[2:])
        image = self.x.screenshot()
        wrong = [(x, y) for y in range(height) for x in range(width)
                 if image.rgb(box[0] + x, box[1] + y)
                 != tuple(rgb[3 * (y * width + x):3 * (y * width + x) + 3])]
        self.assertEqual(wrong[:5], [], "%d pixels differ from the last frame" % len(wrong))

    def test_follows_a_resize_of_its_window(self):
        w = self.window(40, 40, 300, 200)
        hack = self.run_hack("-window-id", hex(w.id), *BOLD)
        self.assert_draws(hack, w.box)
        w.move_resize(40, 40, 700, 500)
        # Colour in the part the window has grown by: the scene started
        # again at the new size, centred in the larger window.
        grown = (340, 40, 400, 500)
        self.assert_draws(hack, grown)
        self.assert_nothing_outside(w.box)
        self.assertTrue(hack.alive(), hack.stderr())

    def test_a_preview_sized_window_shows_the_whole_scene_shrunk(self):
        # 160 x 120 fits five times into the screen: the scene is drawn at
        # 800 x 600 and shrunk, so its centre is the window's centre and its
        # colours reach all four quarters of the small window.
        w = self.window(300, 200, 160, 120)
        hack = self.run_hack("-window-id", hex(w.id), *BOLD)
        for qx in (0, 80):
            for qy in (0, 60):
                self.assert_draws(hack, (300 + qx, 200 + qy, 80, 60))
        self.assert_nothing_outside(w.box)

    def test_destruction_of_its_window_ends_it_with_a_message(self):
        w = self.window(100, 100, 300, 200)
        hack = self.run_hack("-window-id", hex(w.id))
        self.assert_draws(hack, w.box)
        window = hex(w.id)
        w.destroy()
        self.assert_ends(hack, PROMPTLY, 1, "destroying its window")
        lines = hack.stderr().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(window, lines[0])

    def test_sigterm_and_sigint_end_it_at_once_with_0(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                w = self.screen_window()
                hack = self.run_hack("-window-id", hex(w.id))
                self.assert_draws(hack, w.box)
                hack.signal(sig)
                self.assert_ends(hack, PROMPTLY, 0, sig.name)
                self.assertEqual(hack.stderr(), "")
                w.destroy()

    def test_sigusr1_starts_a_fresh_scene_and_keeps_it_running(self):
        # xsecurelock's way of asking its saver for a reset.
        hack = self.run_hack("--root", *BOLD)
        self.assert_draws(hack, (0, 0, WIDTH, HEIGHT))
        hack.signal(signal.SIGUSR1)
        self.assertIsNone(hack.wait(1.0), "SIGUSR1 ended dud-hack: " + hack.stderr())
        self.assert_draws(hack, (0, 0, WIDTH, HEIGHT))
        # The first scene's pixels stay on the root, so only a screen that
        # goes on changing shows that drawing goes on.
        before = self.x.screenshot().colour_counts()
        self.assertTrue(self.x.wait_until(lambda: self.x.screenshot().colour_counts() != before,
                                          timeout=10),
                        "nothing changed on the screen after SIGUSR1")
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM after SIGUSR1")

    def test_its_options_reach_the_drawing(self):
        # The thinnest single curve against the widest pen in 32 copies: the
        # options, not the file, decide. The palette can pass through black,
        # so no single picture tells: the thin drawing's largest share over
        # a run of frames is taken, and the wide one must come to ten times
        # that.
        def share(w):
            return self.coloured(w.box) / (WIDTH * HEIGHT)

        w = self.screen_window()
        hack = self.run_hack("-window-id", hex(w.id), "-trail-length", "100",
                             "-beziers", "1", "-symmetry", "1", "-pen-width", "0")
        self.assert_draws(hack, w.box)
        thin, frames, last = 0.0, 0, None
        deadline = time.monotonic() + DRAWS_WITHIN
        while frames < 12 and time.monotonic() < deadline:
            picture = self.x.screenshot()
            if last is None or picture.colour_counts(w.box) != last:
                last = picture.colour_counts(w.box)
                frames += 1
                thin = max(thin, self.coloured(w.box, picture) / (WIDTH * HEIGHT))
        self.assertGreater(thin, 0.0)
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")
        w.destroy()

        w = self.screen_window()
        hack = self.run_hack("-window-id", hex(w.id), "-trail-length", "100",
                             "-beziers", "20", "-symmetry", "32", "-pen-width", "200")
        seen = []
        wide = lambda: seen.append(share(w)) or seen[-1] > thin * 10
        self.assertTrue(self.x.wait_until(wide, timeout=DRAWS_WITHIN),
                        "the wide pen never covered ten times the thin one's %.4f (at most %.4f)"
                        % (thin, max(seen, default=0.0)))
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")

    def test_a_killed_x_server_ends_it_with_a_message(self):
        hack = self.run_hack("--root")
        self.assert_draws(hack, (0, 0, WIDTH, HEIGHT))
        self.x.kill_server()
        self.assert_ends(hack, PROMPTLY, 1, "killing the X server")
        self.assertEqual(len(hack.stderr().splitlines()), 1, hack.stderr())
        self.assertIn("X server", hack.stderr())

    def test_takes_no_input_and_no_grab(self):
        w = self.window(100, 100, 400, 300)
        hack = self.run_hack("-window-id", hex(w.id))
        self.assert_draws(hack, w.box)
        self.assertEqual(self.x.grabs(), (False, False))
        self.x.mousemove(200, 200)
        self.x.mousemove(260, 250)
        self.x.click(1)
        self.x.key("a", "Escape", "Return")
        self.assertIsNone(hack.wait(1.0), "input ended dud-hack: " + hack.stderr())

    def test_its_own_window_is_titled_resizable_and_closes_with_0(self):
        hack = self.run_hack(*BOLD)
        window = self.x.wait_for_window(pid=hack.pid, timeout=20)
        self.assertEqual(self.x.window_name(window), "Tolvar Beziers")
        x, y, width, height = self.x.window_geometry(window)
        self.assertEqual((width, height), (WIDTH // 2, HEIGHT // 2))
        self.assert_draws(hack, (x, y, width, height))
        self.x.xdotool("windowsize", window, 600, 500)
        self.assert_draws(hack, (x + 400, y + 300, 200, 200))
        self.x.request_close(window)
        self.assert_ends(hack, PROMPTLY, 0, "closing its window")

    def test_reads_the_settings_file_and_never_writes_it(self):
        ini = os.path.join(self.x.windir, "control.ini")
        data = b"; kept as it is\r\n[ScreenSaver.Bez]\r\nBeziers=3\r\nEffect=0\r\n"
        for files in ({}, {"control.ini": data}):
            with self.subTest(files=sorted(files)):
                for name, content in files.items():
                    with open(os.path.join(self.x.windir, name), "wb") as f:
                        f.write(content)
                before = sorted(os.listdir(self.x.windir))
                w = self.screen_window()
                hack = self.run_hack("-window-id", hex(w.id), "-beziers", "9", "-no-shifted",
                                     "-effect", "fade")
                self.assert_draws(hack, w.box)
                hack.terminate()
                self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")
                w.destroy()
                self.assertEqual(sorted(os.listdir(self.x.windir)), before)
                if files:
                    with open(ini, "rb") as f:
                        self.assertEqual(f.read(), data)

    def test_takes_every_hack_s_host_options_and_the_display_they_name(self):
        # What XScreenSaver and its users pass to any hack; -display names
        # the server, with DISPLAY pointing nowhere.
        w = self.screen_window()
        hack = self.run_hack(
            "-display", self.x.display, "-root", "-window", "-window-id", hex(w.id), "-mono",
            "-install", "-noinstall", "-visual", "default", "-fps", "-no-fps", "-pair",
            "-delay", "20000", "-fg", "white", "-bg", "black", *BOLD,
            env={"DISPLAY": ":9999"})
        self.assert_draws(hack, w.box)
        self.assertEqual(hack.stderr(), "")
        hack.terminate()
        self.assert_ends(hack, PROMPTLY, 0, "SIGTERM")

    def test_refuses_what_it_cannot_draw_on_with_one_line(self):
        cases = [
            ("unknown effect", ["-effect", "wobble"], {}, 2),
            ("junk in XSCREENSAVER_WINDOW", [], {"XSCREENSAVER_WINDOW": "0xzz"}, 2),
            ("no such window", ["-window-id", "0x7fffff0"], {}, 1),
            ("no display", [], {"DISPLAY": ":9999"}, 69),
        ]
        for name, args, env, code in cases:
            with self.subTest(name):
                hack = self.run_hack(*args, env=env)
                self.assert_ends(hack, PROMPTLY, code, name)
                self.assertEqual(len(hack.stderr().splitlines()), 1, hack.stderr())


if __name__ == "__main__":
    unittest.main()
