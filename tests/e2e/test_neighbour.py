"""The protected saver against a hostile neighbour (hostile_client.py): a
client that takes the saver's window away and grabs the keyboard in a loop,
sends it made-up keys, moves and resizes its window, and maps and raises
windows over it. Each case runs with no window manager and under openbox.
Each test gets a fresh server.

Run by CTest with DUD_BIN set, or by hand:
DUD_BIN=build/dud python3 tests/e2e/test_neighbour.py
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from hostile_client import HostileClient  # noqa: E402
from test_password import normalized  # noqa: E402

WIDTH, HEIGHT = 640, 480
START = (100, 100)
DIALOG_FACE = (192, 192, 192)
MAGENTA = (255, 0, 255)
# Bounds that catch a cover or an input that stays lost, wide enough for a
# sanitizer build on a loaded machine.
PROMPTLY = 5.0
# How long the neighbour tries for the keyboard after each attack.
GRAB_TRIES_FOR = 1.0


class Neighbour:
    """The cases; a subclass says which window manager runs."""

    WM = None

    def setUp(self):
        self.x = harness.XServer(WIDTH, HEIGHT)
        self.x.start()
        self.addCleanup(self.x.stop)
        if self.WM:
            self.start_window_manager()
        self.h = HostileClient(self.x.display)
        self.addCleanup(self.h.close)
        with open(os.path.join(self.x.windir, "control.ini"), "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword=%s\n"
                    % normalized("abc"))

    def start_window_manager(self):
        if not harness.have_tools(self.WM, "xprop"):
            self.skipTest("%s or xprop is not installed" % self.WM)
        wm = subprocess.Popen([self.WM, "--sm-disable"], env=self.x.env(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)

        def stop():
            wm.terminate()
            try:
                wm.wait(5)
            except subprocess.TimeoutExpired:
                wm.kill()
                wm.wait()
        self.addCleanup(stop)

        def managing():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               env=self.x.env(), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
            return b"window id" in r.stdout
        self.assertTrue(self.x.wait_until(managing, timeout=10), "%s did not start" % self.WM)

    def start_saver(self):
        saver = self.x.start_saver(START)
        self.addCleanup(saver.kill)
        return saver

    def windows(self, saver):
        return self.x.search(pid=saver.pid)

    def covered(self):
        shot = self.x.screenshot()
        return shot.fraction(self.x.root_colour) == 0.0 and shot.fraction(MAGENTA) == 0.0

    def on_top(self, saver):
        """The saver's window is the topmost viewable one, at its place, and
        nothing but the saver shows."""
        top = self.h.top_window()
        return (top in self.windows(saver) and self.h.geometry(top) == (0, 0, WIDTH, HEIGHT)
                and self.covered())

    def assert_comes_back(self, saver, what):
        self.assertTrue(self.x.wait_until(lambda: self.on_top(saver), timeout=PROMPTLY),
                        "the cover did not come back on top, whole, after %s" % what)

    def prompt_shown(self):
        box = (WIDTH // 2 - 100, HEIGHT // 2 - 40, 200, 80)
        return self.x.screenshot().fraction(DIALOG_FACE, box) > 0.3

    def ask_for_the_prompt(self):
        self.x.key("shift")
        self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=PROMPTLY), "no prompt")

    def unlock(self, saver):
        time.sleep(0.3)  # the prompt's edit takes keys once it is up
        self.x.type("abc")
        self.x.key("Return")
        code = saver.wait(PROMPTLY)
        self.assertEqual(code, 0, "the password did not end it: %s" % saver.stderr())

    def wait_for_a_frame(self):
        first = self.x.screenshot().colour_counts()
        self.assertTrue(self.x.wait_until(lambda: self.x.screenshot().colour_counts() != first,
                                          timeout=PROMPTLY), "nothing drawn")

    # ---- the keyboard ----

    def test_the_keyboard_is_never_free_while_the_screen_is_covered(self):
        # The window is destroyed or unmapped, and the neighbour tries for
        # the keyboard as fast as it can: it never has it.
        for action in ("destroy", "unmap"):
            for run in range(3):
                with self.subTest(action=action, run=run):
                    saver = self.start_saver()
                    window = self.windows(saver)[0]
                    getattr(self.h, action)(window)
                    took = self.h.grab_keyboard_within(GRAB_TRIES_FOR)
                    self.assertIsNone(took, "the neighbour had the keyboard %.3f s after the %s"
                                      % (took or 0.0, action))
                    self.assert_comes_back(saver, action)
                    self.assertEqual(self.x.grabs(), (True, True))
                    saver.terminate()
                    self.assertEqual(saver.wait(PROMPTLY), 0, saver.stderr())

    def test_made_up_keys_neither_ask_for_nor_type_the_password(self):
        # Keys sent with XSendEvent to the saver's window and the root. An
        # unmap sent after them is seen by the saver after them: once its
        # window is back, the keys have been read.
        saver = self.start_saver()

        def send_then_mark(keys):
            window = self.windows(saver)[0]
            for target in (window, self.h.root):
                for key in keys:
                    self.h.send_key(target, key)
            self.h.unmap(window)
            self.assertTrue(self.x.wait_until(lambda: self.windows(saver) not in ([], [window]),
                                              timeout=PROMPTLY), "no window in place")
            self.assert_comes_back(saver, "the unmap")
            self.wait_for_a_frame()

        send_then_mark(["shift", "Escape", "a", "b", "c", "Return"])
        self.assertTrue(saver.alive(), saver.stderr())
        self.assertFalse(self.prompt_shown(), "a made-up key asked for the password")
        self.ask_for_the_prompt()
        send_then_mark(["a", "b", "c", "Return"])
        self.assertTrue(saver.alive(), "a made-up password unlocked it")
        self.assertTrue(self.prompt_shown())
        self.unlock(saver)

    # ---- the cover's place ----

    def test_the_cover_is_put_back_when_moved_or_resized(self):
        saver = self.start_saver()
        attacks = [("resize to 100 x 100", lambda w: self.h.resize(w, 100, 100)),
                   ("move to (300, 200)", lambda w: self.h.move(w, 300, 200)),
                   ("resize to 1 x 1", lambda w: self.h.resize(w, 1, 1))]
        for what, attack in attacks:
            with self.subTest(attack=what):
                for _ in range(5):
                    attack(self.windows(saver)[0])
                    self.assert_comes_back(saver, what)
        # The prompt is drawn where it can be seen and answered.
        self.ask_for_the_prompt()
        self.h.resize(self.windows(saver)[0], 100, 100)
        self.assert_comes_back(saver, "a resize under the prompt")
        self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=PROMPTLY))
        self.unlock(saver)

    # ---- the cover's stacking ----

    def test_no_window_stays_above_the_cover_or_the_prompt(self):
        saver = self.start_saver()
        for kind in ("override_window", "ordinary_window"):
            with self.subTest(kind=kind):
                w = getattr(self.h, kind)(WIDTH // 2 - 150, HEIGHT // 2 - 100, 300, 200,
                                          0xFF00FF)
                self.assert_comes_back(saver, "a new %s" % kind)
                # Raised again and again, as fast as the cover answers.
                for _ in range(10):
                    self.h.raise_window(w)
                    self.assert_comes_back(saver, "a raise of the %s" % kind)
        self.ask_for_the_prompt()
        w = self.h.override_window(WIDTH // 2 - 150, HEIGHT // 2 - 100, 300, 200, 0xFF00FF)
        self.assert_comes_back(saver, "a window over the prompt")
        self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=PROMPTLY))
        self.unlock(saver)


class WithoutWindowManagerTest(Neighbour, unittest.TestCase):
    WM = None


class UnderOpenboxTest(Neighbour, unittest.TestCase):
    WM = "openbox"


if __name__ == "__main__":
    if not os.environ.get("DUD_BIN"):
        sys.exit("test_neighbour.py: set DUD_BIN to the dud program")
    unittest.main(verbosity=2)
