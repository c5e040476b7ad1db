"""End-to-end tests of the dialog manager and controls: a probe program of
ours opens a dialog on a private X server, real keys and clicks drive it, and
what its dialog procedure reports on stdout is checked."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CHANGE_PASSWORD = ("2000", "Change Password")
SETUP = ("2003", "Bezier Setup")

BN_CLICKED = 0
EN_SETFOCUS, EN_CHANGE = 0x100, 0x300
SB_LINEUP, SB_LINEDOWN, SB_ENDSCROLL = 0, 1, 8


def probe_binary():
    path = os.environ.get("DUD_DIALOG_PROBE")
    if not path and os.environ.get("DUD_BUILD_DIR"):
        path = os.path.join(os.environ["DUD_BUILD_DIR"], "dud-dialog-probe")
    return path


class Report:
    """The probe's lines, split into words."""

    def __init__(self, text):
        self.lines = [line.split(" ") for line in text.splitlines() if line]

    def words(self, kind):
        return [w[1:] for w in self.lines if w[0] == kind]

    def commands(self, notification=None):
        return [(int(i), int(n)) for i, n in self.words("command")
                if notification is None or int(n) == notification]

    def focus_order(self):
        return [i for i, _ in self.commands(EN_SETFOCUS)]

    def texts(self):
        # A text may be empty or hold blanks: everything after the id.
        return {int(w[1]): " ".join(w[2:]) for w in self.lines if w[0] == "text"}

    def checks(self):
        return {int(i): int(v) for i, v in self.words("check")}

    def scrolls(self):
        return {int(i): int(v) for i, v in self.words("scroll")}

    def hscrolls(self, bar):
        return [(int(c), int(p)) for i, c, p in self.words("hscroll") if int(i) == bar]

    def rect(self, control):
        for w in self.words("rect"):
            if int(w[0]) == control:
                return tuple(int(v) for v in w[1:])
        raise KeyError(control)

    def window(self):
        return tuple(int(v) for v in self.words("window")[0])

    def result(self):
        results = self.words("result")
        return int(results[-1][0]) if results else None


class DialogsDriven(unittest.TestCase):
    def setUp(self):
        self.binary = probe_binary()
        self.assertTrue(self.binary and os.path.exists(self.binary),
                        "DUD_DIALOG_PROBE does not name the built probe: %r" % self.binary)
        self.x = harness.XServer(800, 600)
        self.x.start()
        self.addCleanup(self.x.stop)

    def open(self, which):
        template, caption = which
        self.proc = self.x.run_dud(template, binary=self.binary)
        self.win = self.x.wait_for_window(name=caption, timeout=15)
        ready = self.x.wait_until(lambda: "\nready\n" in "\n" + self.proc.stdout(), timeout=10)
        self.assertTrue(ready, self.proc.stdout() + self.proc.stderr())
        # Keys go to the dialog once it has the keyboard focus.
        self.x.wait_until(lambda: self.x.focused_window() is not None, timeout=5)
        self.x.xdotool("windowfocus", "--sync", self.win, check=False)
        report = Report(self.proc.stdout())
        # The probe gives its controls relative to the dialog's window, which
        # must be where the desktop shows it for clicks to land.
        wx, wy, ww, wh = report.window()
        gx, gy, gw, gh = self.x.window_geometry(self.win)
        self.assertEqual((ww, wh), (gw, gh))
        self.origin = (gx, gy)
        return report

    def click(self, report, control, where="centre"):
        x, y, w, h = report.rect(control)
        # A horizontal bar's arrows are squares as high as the bar.
        cx = {"centre": x + w // 2,
              "left arrow": x + h // 2,
              "right arrow": x + w - 1 - h // 2}[where]
        self.x.mousemove(self.origin[0] + cx, self.origin[1] + y + h // 2)
        self.x.click()

    def finish(self):
        code = self.proc.wait(10)
        out = self.proc.stdout()
        self.assertEqual(0, code, out + self.proc.stderr())
        return Report(out)

    def test_password_fields_filled_with_tab_shift_tab_and_a_label_letter(self):
        self.open(CHANGE_PASSWORD)
        self.x.type("old pw")        # the first tab stop has the focus
        self.x.key("Tab")
        self.x.type("first")
        self.x.key("alt+r")          # "&Retype New Password:" hands on to its field
        self.x.type("Again")
        self.x.key("shift+Tab")      # back to New Password, its text selected
        self.x.type("Again")         # typed over the selection
        self.x.key("Return")         # the default button, OK
        r = self.finish()
        self.assertEqual([104, 105, 106, 105], r.focus_order())
        # One change notification per character typed into Old Password.
        self.assertEqual(6, r.commands(EN_CHANGE).count((104, EN_CHANGE)))
        self.assertIn((1, BN_CLICKED), r.commands())
        self.assertEqual({104: "old pw", 105: "Again", 106: "Again"}, r.texts())
        self.assertEqual(1, r.result())

    def test_help_by_its_letter_then_escape_cancels(self):
        self.open(CHANGE_PASSWORD)
        self.x.type("x")
        self.x.key("alt+h")
        self.x.key("Escape")
        r = self.finish()
        clicks = r.commands(BN_CLICKED)
        self.assertEqual([(109, BN_CLICKED), (2, BN_CLICKED)], clicks)
        self.assertEqual({}, r.texts())  # nothing read back without OK
        self.assertEqual(2, r.result())

    def test_clicks_on_a_field_and_on_ok(self):
        report = self.open(CHANGE_PASSWORD)
        self.click(report, 106)
        self.x.type("by mouse")
        self.click(report, 1)
        r = self.finish()
        self.assertEqual([104, 106], r.focus_order())
        self.assertEqual({104: "", 105: "", 106: "by mouse"}, r.texts())
        self.assertEqual(1, r.result())

    def test_a_click_on_cancel(self):
        report = self.open(CHANGE_PASSWORD)
        self.x.type("abc")
        self.click(report, 2)
        r = self.finish()
        self.assertEqual([(2, BN_CLICKED)], r.commands(BN_CLICKED))
        self.assertEqual(2, r.result())

    def test_setup_check_boxes_and_scroll_bar_arrows(self):
        report = self.open(SETUP)
        self.click(report, 108)                   # Password Protected: on
        self.x.key("Tab")                         # on to Shifted
        self.x.key("space")                       # Shifted: off
        for _ in range(2):
            self.click(report, 1010, "right arrow")
        self.click(report, 1008, "left arrow")
        self.x.key("Return")                      # a check box has the focus: OK
        r = self.finish()
        self.assertEqual([(108, BN_CLICKED), (1018, BN_CLICKED), (1, BN_CLICKED)],
                         r.commands(BN_CLICKED))
        self.assertEqual({108: 1, 1018: 0, 1012: 0, 1013: 0, 1014: 1, 1016: 0, 1017: 0},
                         r.checks())
        # Each click is one step and an end; a press held long enough on a
        # loaded machine may repeat, so repeats of a step count once here and
        # the position must follow every step reported.
        for bar, step, clicks, start in ((1010, SB_LINEDOWN, 2, 10), (1008, SB_LINEUP, 1, 10)):
            codes = [c for c, _ in r.hscrolls(bar)]
            collapsed = [c for i, c in enumerate(codes) if i == 0 or c != codes[i - 1]]
            self.assertEqual([step, SB_ENDSCROLL] * clicks, collapsed, bar)
            moved = codes.count(step) * (1 if step == SB_LINEDOWN else -1)
            self.assertEqual(start + moved, r.scrolls()[bar], bar)
        untouched = {b: p for b, p in r.scrolls().items() if b not in (1010, 1008)}
        self.assertEqual({1007: 10, 1009: 10, 1011: 10}, untouched)
        self.assertEqual(1, r.result())


if __name__ == "__main__":
    unittest.main()
