"""End-to-end tests of the setup dialog: `dud /c` on a private X server."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CAPTION = "Bezier Setup"
DEFAULTS = ["Beziers=1", "Symetry=10", "TailLength=100", "PenWidth=12", "Effect=4",
            "Tweak=15", "PWProtected=0", "Shifted=1"]


def section_lines(data, section):
    """The non-empty lines of one section, line ends dropped."""
    return [line.decode("latin-1")
            for line in harness.ini_section_lines(data, section.encode("latin-1"))]


class SetupDialog(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(800, 600)
        self.x.start()
        self.ini = os.path.join(self.x.windir, "control.ini")

    def tearDown(self):
        self.x.stop()

    def open_dialog(self):
        proc = self.x.run_dud("/c")
        win = self.x.wait_for_window(name=CAPTION, timeout=15)
        # The keyboard goes to the dialog once it has the focus.
        self.x.wait_until(lambda: self.x.focused_window() is not None, timeout=5)
        self.x.xdotool("windowfocus", "--sync", win, check=False)
        return proc, win

    def finish(self, proc):
        code = proc.wait(10)
        self.assertEqual(1, code, proc.stderr())

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def test_ok_on_a_fresh_machine_writes_the_eight_defaults_in_order(self):
        proc, _ = self.open_dialog()
        self.x.key("Return")
        self.finish(proc)
        self.assertEqual(DEFAULTS, section_lines(self.read_ini(), "ScreenSaver.Bez"))

    def test_escape_writes_nothing(self):
        proc, _ = self.open_dialog()
        self.x.key("Escape")
        self.finish(proc)
        self.assertFalse(os.path.exists(self.ini))

    def test_a_selection_chosen_with_the_keyboard_is_what_ok_saves(self):
        proc, _ = self.open_dialog()
        # Tab order from OK: Cancel, Password Protected (Set Password is
        # disabled), Shifted, then the list.
        for _ in range(4):
            self.x.key("Tab")
        # Down steps through the sorted list and stops at its last entry,
        # "Sun Flower ..... [1,20,100,6,20,1,2]".
        for _ in range(10):
            self.x.key("Down")
        self.x.key("Return")
        self.finish(proc)
        self.assertEqual(["Beziers=1", "Symetry=20", "TailLength=100", "PenWidth=6", "Effect=2",
                          "Tweak=20", "PWProtected=0", "Shifted=1"],
                         section_lines(self.read_ini(), "ScreenSaver.Bez"))

    def test_a_selection_saved_from_the_keyboard_survives_cancel(self):
        proc, _ = self.open_dialog()
        for _ in range(4):
            self.x.key("Tab")
        self.x.type("Mine")
        self.x.key("Tab")  # Save Selection
        self.x.key("space")
        self.x.key("Escape")
        self.finish(proc)
        lines = section_lines(self.read_ini(), "ScreenSaver.Bez")
        self.assertIn("SAVED_2=Mine ..... [1,10,100,12,15,1,4]", lines)
        self.assertEqual(7, len(lines), lines)  # the six built-ins and Mine, no setting

    def test_a_foreign_file_keeps_every_byte_outside_the_saver_section(self):
        head = (b"; written by hand\r\n[Desktop]\r\nWallpaper=(None)\r\nPattern=170 85\r\n\r\n"
                b"[ScreenSaver]\r\nPassword=\r\n\r\n[ScreenSaver.Bez]\r\n")
        own = b"Beziers=7\r\nSAVED_0=Mine ..... [7,8,9,10,11,0,1]\r\n\r\n"
        tail = b"[Other]\r\n;comment=kept\r\nkey = spaced value \r\nlast=1"
        with open(self.ini, "wb") as f:
            f.write(head + own + tail)
        proc, _ = self.open_dialog()
        self.x.key("Return")
        self.finish(proc)
        data = self.read_ini()
        self.assertTrue(data.startswith(head), data)
        self.assertTrue(data.endswith(tail), data)
        lines = section_lines(data, "ScreenSaver.Bez")
        self.assertIn("Beziers=7", lines)
        self.assertIn("SAVED_0=Mine ..... [7,8,9,10,11,0,1]", lines)
        self.assertEqual(len(set(lines)), len(lines), lines)


if __name__ == "__main__":
    unittest.main()
