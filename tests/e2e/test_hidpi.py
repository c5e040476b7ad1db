"""The setup dialog on a 3840 x 2160 screen: drawn at the scale the desktop
asks for (each pixel a square), and real clicks on its scaled controls do
what they say; at DUD_SCALE=1 it is the classic size."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CAPTION = "Bezier Setup"
DIALOG_FACE = (192, 192, 192)
SIZE = (441, 330)  # the whole window at scale 1, frame and caption included

# Points inside controls, in the window's scale-1 pixels.
BEZIERS_RIGHT_ARROW = (216, 58)
SHIFTED = (330, 212)  # on the check box's label, which the box includes
OK = (396, 54)


class HiDpiSetup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer(3840, 2160)
        cls.x.start()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.ini = os.path.join(self.x.windir, "control.ini")
        if os.path.exists(self.ini):
            os.remove(self.ini)
        self.resources(None)

    def resources(self, text):
        """Sets the desktop's X resources (None: none)."""
        if text is None:
            subprocess.run(["xrdb", "-remove"], env=self.x.env(), check=True)
        else:
            subprocess.run(["xrdb", "-load", "-"], input=text.encode(), env=self.x.env(),
                           check=True)

    def open(self, **env):
        env.setdefault("DUD_SCALE", None)
        env.setdefault("GDK_SCALE", None)
        proc = self.x.run_dud("/c", env=env)
        win = self.x.wait_for_window(name=CAPTION, timeout=15)
        x, y, w, h = self.x.window_geometry(win)
        box = (x, y, w, h)
        self.x.wait_until(lambda: self.x.screenshot().fraction((0, 0, 0), box) > 0.01,
                          interval=0.3)
        return proc, box

    def picture(self, box):
        shot = self.x.screenshot()
        x, y, w, h = box
        return [[shot.rgb(x + i, y + j) for i in range(w)] for j in range(h)]

    def click(self, box, scale, point):
        x, y, _, _ = box
        self.x.mousemove(x + point[0] * scale + scale // 2, y + point[1] * scale + scale // 2)
        self.x.click()
        time.sleep(0.3)

    def test_the_scale_follows_the_settings_and_clicks_land_where_they_look(self):
        # (what, environment, X resources, the scale expected)
        cases = [
            ("DUD_SCALE=1", {"DUD_SCALE": "1"}, None, 1),
            ("a tall screen", {}, None, 2),
            ("DUD_SCALE over the desktop", {"DUD_SCALE": "2", "GDK_SCALE": "3"}, None, 2),
            ("Xft.dpi", {}, "Xft.dpi:\t288\n", 3),
            ("Xft.dpi of a normal screen", {}, "Xft.dpi: 96\n", 1),
        ]
        classic = None
        for what, env, resources, scale in cases:
            with self.subTest(what):
                if os.path.exists(self.ini):
                    os.remove(self.ini)
                self.resources(resources)
                proc, box = self.open(**env)
                self.assertEqual((SIZE[0] * scale, SIZE[1] * scale), box[2:], proc.stderr())
                picture = self.picture(box)
                if scale == 1 and classic is None:
                    classic = picture
                if classic is not None and scale > 1:
                    # Every pixel of the classic dialog as a square of scale pixels.
                    enlarged = [[p for p in row for _ in range(scale)]
                                for row in classic for _ in range(scale)]
                    self.assertEqual(enlarged, picture)
                self.click(box, scale, BEZIERS_RIGHT_ARROW)
                self.click(box, scale, BEZIERS_RIGHT_ARROW)
                self.click(box, scale, SHIFTED)
                self.click(box, scale, OK)
                self.assertEqual(1, proc.wait(10), proc.stderr())
                with open(self.ini, "rb") as f:
                    data = f.read()
                self.assertEqual(b"3", harness.ini_value(data, b"ScreenSaver.Bez", b"Beziers"))
                self.assertEqual(b"0", harness.ini_value(data, b"ScreenSaver.Bez", b"Shifted"))


    def prompt_face(self):
        """Pixels of the password prompt's grey face in the middle of the
        screen (the animation seldom draws that grey; a few may be its)."""
        return self.x.screenshot().colour_counts((1920 - 700, 1080 - 450, 1400, 900))[DIALOG_FACE]

    def test_the_password_prompt_is_scaled_over_a_saver_in_screen_pixels(self):
        sizes = {}
        for scale, env in ((1, {"DUD_SCALE": "1"}), (2, {})):
            with self.subTest(scale=scale):
                # Protected, with the empty password: Enter in the prompt ends it.
                with open(self.ini, "w") as f:
                    f.write("[ScreenSaver.Bez]\nPWProtected=1\n")
                env.setdefault("DUD_SCALE", None)
                env.setdefault("GDK_SCALE", None)
                self.x.mousemove(1000, 1000)
                saver = self.x.run_dud("/s", env=env)
                win = self.x.wait_saver_ready(saver)
                self.assertEqual((0, 0, 3840, 2160), self.x.window_geometry(win))
                self.x.key("shift")
                self.assertTrue(self.x.wait_until(lambda: self.prompt_face() > 10000,
                                                  timeout=20, interval=0.5), "no prompt")
                time.sleep(0.3)
                sizes[scale] = self.prompt_face()
                self.x.key("Return")
                self.assertEqual(0, saver.wait(10), saver.stderr())
        # Each pixel of the prompt a square of four.
        self.assertAlmostEqual(4.0, sizes[2] / sizes[1], delta=0.1)


if __name__ == "__main__":
    unittest.main()
