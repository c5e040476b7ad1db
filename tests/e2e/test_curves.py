"""The saver's animation as a user sees it: `dud /s` on a private X server
draws coloured curves in symmetric copies about the screen centre; and the
headless preview tool gives the same files for the same options.

Run by CTest with DUD_BIN and DUD_BUILD_DIR set, or by hand:
DUD_BIN=build/dud DUD_BUILD_DIR=build python3 tests/e2e/test_curves.py
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

WIDTH, HEIGHT = 640, 480
BLACK = (0, 0, 0)


def write_settings(directory, **values):
    lines = ["[ScreenSaver.Bez]"] + ["%s=%d" % kv for kv in values.items()]
    with open(os.path.join(directory, "control.ini"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def preview_binary():
    build = os.environ.get("DUD_BUILD_DIR")
    if not build and os.environ.get("DUD_BIN"):
        build = os.path.dirname(os.environ["DUD_BIN"])
    path = os.path.join(build or "build", "dud-preview")
    return path if os.access(path, os.X_OK) else None


class PreviewTest(unittest.TestCase):
    def setUp(self):
        self.binary = preview_binary()
        if not self.binary:
            self.skipTest("dud-preview is not built")
        self.dir = tempfile.TemporaryDirectory(prefix="dud-curves-")
        self.addCleanup(self.dir.cleanup)
        write_settings(self.dir.name, Beziers=3, Symetry=5, TailLength=4, PenWidth=6, Effect=2)

    def run_preview(self, *args):
        env = dict(os.environ, DUD_WINDIR=self.dir.name)
        return subprocess.run([self.binary, *args], env=env, capture_output=True, text=True,
                              timeout=120)

    def outputs(self, tag, *extra):
        files = [os.path.join(self.dir.name, tag + ext) for ext in (".png", ".gif", ".txt")]
        done = self.run_preview("--size", "200x150", "--start", "4321", "--ticks", "60",
                                "--every", "7", "--png", files[0], "--gif", files[1],
                                "--palette", files[2], *extra)
        self.assertEqual(done.returncode, 0, done.stderr)
        contents = []
        for name in files:
            with open(name, "rb") as f:
                contents.append(f.read())
        return contents

    def test_same_options_give_byte_identical_files(self):
        first = self.outputs("a")
        second = self.outputs("b")
        self.assertEqual(first, second)
        png, gif, palette = first
        self.assertTrue(png.startswith(b"\x89PNG"))
        self.assertTrue(gif.startswith(b"GIF89a"))
        rows = palette.decode().splitlines()
        self.assertEqual(len(rows), 235)
        self.assertTrue(all(len(r.split()) == 3 for r in rows))
        # Another start tick seeds another scene.
        self.assertNotEqual(self.outputs("c", "--start", "4322")[0], png)

    def test_no_ticks_leave_a_black_screen_and_an_empty_palette(self):
        name = os.path.join(self.dir.name, "p.txt")
        done = self.run_preview("--ticks", "0", "--palette", name)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(name) as f:
            self.assertEqual(set(f.read().splitlines()), {"0 0 0"})

    def test_the_smallest_sizes_run(self):
        # Screens no larger than the 30 x 30 corner that keeps a saver from
        # starting while the pointer rests in it.
        for size in ("16x16", "30x30", "16x30", "31x31"):
            name = os.path.join(self.dir.name, size + ".png")
            done = self.run_preview("--size", size, "--ticks", "20", "--png", name)
            self.assertEqual(done.returncode, 0, "%s: %s" % (size, done.stderr))
            with open(name, "rb") as f:
                self.assertTrue(f.read().startswith(b"\x89PNG"), size)

    def test_a_full_disk_gives_one_line_and_exit_1(self):
        for option in ("--png", "--gif", "--palette"):
            done = self.run_preview("--size", "40x30", "--ticks", "3", option, "/dev/full")
            self.assertEqual(done.returncode, 1, option)
            lines = done.stderr.strip().splitlines()
            self.assertEqual(len(lines), 1, "%s: %r" % (option, done.stderr))
            self.assertIn("/dev/full", lines[0])

    def test_bad_options_name_the_option_and_exit_2(self):
        cases = [("--size", "10x10"), ("--size", "big"), ("--ticks", "-1"), ("--period", "0"),
                 ("--every", "0"), ("--start", "99999999999"), ("--frobnicate",), ("--png",)]
        for args in cases:
            done = self.run_preview(*args)
            self.assertEqual(done.returncode, 2, args)
            lines = done.stderr.strip().splitlines()
            self.assertEqual(len(lines), 1, done.stderr)
            self.assertIn(args[0], lines[0])


@unittest.skipUnless(os.environ.get("DUD_BIN") and harness.have_tools("Xvfb", "xdotool"),
                     "needs DUD_BIN, Xvfb and xdotool")
class SaverCurvesTest(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(WIDTH, HEIGHT)
        self.x.start()
        self.addCleanup(self.x.stop)

    def run_saver(self, seconds, **settings):
        write_settings(self.x.windir, **settings)
        self.x.mousemove(100, 100)
        saver = self.x.run_dud("/s")
        try:
            self.x.wait_saver_ready(saver)
        except TimeoutError as e:
            self.fail("%s; exit %r, stderr: %s" % (e, saver.wait(0), saver.stderr()))
        # Counted from its first frames, not from its start-up.
        time.sleep(seconds)
        self.assertTrue(saver.alive(), "the saver ended by itself: " + saver.stderr())
        shot = self.x.screenshot()
        self.x.key("space")
        self.assertEqual(saver.wait(10), 0, saver.stderr())
        return shot

    @staticmethod
    def coloured(shot, step=2):
        return {(x, y) for y in range(0, shot.height, step) for x in range(0, shot.width, step)
                if shot.rgb(x, y) != BLACK}

    def assert_symmetric(self, shot, turn):
        """Nearly every coloured pixel has a coloured image under the turn
        about the centre (the copies are a hair more than exact turns apart
        and truncated to whole pixels)."""
        lit = self.coloured(shot)
        self.assertGreater(len(lit), 500, "hardly anything is drawn")
        cx, cy = WIDTH // 2, HEIGHT // 2
        hits = total = 0
        for x, y in lit:
            tx, ty = turn(x - cx, y - cy)
            tx, ty = tx + cx, ty + cy
            if 0 <= tx < WIDTH and 0 <= ty < HEIGHT:
                total += 1
                near = any(shot.rgb(min(WIDTH - 1, max(0, tx + dx)), min(HEIGHT - 1, max(0, ty + dy)))
                           != BLACK for dx in (-1, 0, 1) for dy in (-1, 0, 1))
                hits += near
        self.assertGreater(total, 200)
        self.assertGreater(hits / total, 0.95, "not symmetric: %d of %d" % (hits, total))

    def test_curves_appear_in_colour_within_a_few_seconds(self):
        shot = self.run_saver(2.5, Beziers=3, Symetry=1, TailLength=100, PenWidth=8)
        counts = shot.colour_counts()
        self.assertNotIn(self.x.root_colour, counts, "the desktop shows through")
        self.assertGreater(len(counts), 3, "no colours")
        self.assertGreater(sum(n for c, n in counts.items() if c != BLACK), 1000)

    def test_two_copies_are_a_half_turn_apart(self):
        shot = self.run_saver(2.5, Beziers=2, Symetry=2, TailLength=100, PenWidth=10)
        self.assert_symmetric(shot, lambda dx, dy: (-dx, -dy))

    def test_four_copies_are_quarter_turns_apart(self):
        shot = self.run_saver(2.5, Beziers=2, Symetry=4, TailLength=100, PenWidth=10)
        self.assert_symmetric(shot, lambda dx, dy: (dy, -dx))


if __name__ == "__main__":
    unittest.main(verbosity=2)
