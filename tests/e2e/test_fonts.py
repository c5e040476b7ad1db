"""The dialog font on the real program: fontconfig's face by default, a
DUD_FONT that cannot be used said in one line (and the usual face drawn),
and with no font at all the built-in face, still readable and working."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CAPTION = "Bezier Setup"
TEXT = (0, 0, 0)


class DialogFont(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(800, 600)
        self.x.start()
        self.tmp = tempfile.mkdtemp(dir=self.x.windir)
        self.no_fonts = os.path.join(self.tmp, "fonts.conf")
        with open(self.no_fonts, "w") as f:
            f.write('<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n'
                    % os.path.join(self.tmp, "cache"))

    def tearDown(self):
        self.x.stop()

    def dialog(self, **env):
        """Opens setup, answers (its picture, its stderr lines) after OK."""
        proc = self.x.run_dud("/c", env=env)
        win = self.x.wait_for_window(name=CAPTION, timeout=15)
        x, y, w, h = self.x.window_geometry(win)
        self.x.wait_until(lambda: self.x.screenshot().fraction(TEXT, (x, y, w, h)) > 0.01)
        shot = self.x.screenshot()
        picture = [shot.rgb(i, j) for j in range(y, y + h) for i in range(x, x + w)]
        text = shot.fraction(TEXT, (x, y, w, h))
        self.x.xdotool("windowfocus", "--sync", win, check=False)
        self.x.key("Return")
        self.assertEqual(1, proc.wait(10), proc.stderr())
        return picture, text, [l for l in proc.stderr().splitlines() if "font" in l]

    def test_a_bad_dud_font_is_said_once_and_the_usual_face_drawn(self):
        usual, _, said = self.dialog(DUD_FONT=None)
        self.assertEqual([], said)
        picture, _, said = self.dialog(DUD_FONT="/nonexistent.ttf")
        self.assertEqual(1, len(said), said)
        self.assertIn("DUD_FONT=/nonexistent.ttf", said[0])
        self.assertEqual(usual, picture)

    def test_without_any_font_the_built_in_face_draws_and_the_dialog_works(self):
        usual, _, _ = self.dialog(DUD_FONT=None)
        picture, text, said = self.dialog(DUD_FONT="/nonexistent.ttf",
                                          FONTCONFIG_FILE=self.no_fonts)
        self.assertEqual(1, len(said), said)
        self.assertIn("no usable font", said[0])
        self.assertIn("/nonexistent.ttf", said[0])
        self.assertIn("Liberation Sans", said[0])
        self.assertNotEqual(usual, picture)
        self.assertGreater(text, 0.02)  # labels drawn, not left out
        with open(os.path.join(self.x.windir, "control.ini"), "rb") as f:
            self.assertEqual(b"1", harness.ini_value(f.read(), b"ScreenSaver.Bez", b"Beziers"))


if __name__ == "__main__":
    unittest.main()
