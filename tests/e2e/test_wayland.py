"""dud and dud-hack on a Wayland session: a headless sway of the test's own,
run as an ordinary user, screenshots with grim, keys with wtype.

Run by CTest with DUD_BIN and DUD_HACK set, or by hand:
DUD_BIN=build/dud DUD_HACK=build/dud-hack python3 tests/e2e/test_wayland.py
"""

import os
import signal
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import sway  # noqa: E402
from test_password import DIALOG_FACE, normalized  # noqa: E402

DUD = os.environ.get("DUD_BIN")
HACK = os.environ.get("DUD_HACK")
OUTPUTS = ["HEADLESS-1", "HEADLESS-2"]
# Set where the compositor offers ext-session-lock-v1 (sway 1.10, in the
# Debian 13 root that test_wayland_lock.py makes): the lock's own checks run.
LOCKING = os.environ.get("DUD_WAYLAND_LOCKING") == "1"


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
        for args, env, says in ((["/c"], {}, "DISPLAY is not set"),
                                ([], {}, "DISPLAY is not set"),
                                (["/c"], {"DUD_BACKEND": "wayland"}, "need X11")):
            with self.subTest(args=args, env=env):
                p = self.sway.run(DUD, *args, env=env)
                self.assertEqual(p.wait(10.0), 69, p.stderr())
                self.assertIn(says, one_line(p.stderr()))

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


class SwayCase(unittest.TestCase):
    """A fresh two-output sway for each test."""

    def setUp(self):
        self.sway = sway.Sway(outputs=2)
        self.sway.start()

    def tearDown(self):
        self.sway.stop()

    def wait_animated(self, names):
        """Waits until every named output is covered and then changes."""
        shots = self.sway.wait_covered(names)
        for n in names:
            self.sway.wait_changed(n, shots[n])

    def start_saver(self):
        saver = self.sway.run(DUD, "/s")
        self.wait_animated(OUTPUTS)
        return saver

    def protect(self, password):
        path = os.path.join(self.sway.windir, "control.ini")
        with open(path, "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword="
                    + normalized(password) + b"\n")
        os.chmod(path, 0o666)

    def background_back(self, names):
        return harness.wait_until(
            lambda: all(self.sway.screenshot(n).fraction(sway.BACKGROUND) > 0.99 for n in names),
            timeout=10.0, interval=0.2)


@unittest.skipUnless(DUD and sway.available(), "needs DUD_BIN, sway, grim and wtype")
class SaverTest(SwayCase):
    """dud /s: on sway 1.7 overlay layer surfaces on every output with the
    input inhibitor, on sway 1.10 a session lock with a lock surface on
    every output; the keyboard through the seat either way."""

    def test_a_key_ends_the_unprotected_saver(self):
        saver = self.start_saver()
        self.sway.key("a")
        self.assertEqual(0, saver.wait(10.0), saver.stderr())
        self.assertEqual("", saver.stderr())
        self.assertTrue(self.background_back(OUTPUTS), "the outputs stayed covered")

    def test_outputs_created_and_removed_while_running(self):
        saver = self.start_saver()
        name = self.sway.create_output()
        self.sway.wait_covered([name])
        self.sway.swaymsg("output", name, "disable")
        self.wait_animated(OUTPUTS)
        self.assertTrue(saver.alive())
        self.sway.key("Escape")
        self.assertEqual(0, saver.wait(10.0), saver.stderr())

    def prompt_shown(self, output=OUTPUTS[0]):
        w, h = self.sway.width, self.sway.height
        box = (w // 2 - 100, h // 2 - 40, 200, 80)
        return self.sway.screenshot(output).fraction(DIALOG_FACE, box) > 0.3

    def notice_shown(self):
        """True when the wrong-password notice's red icon shows left of the
        middle, on its grey face."""
        w, h = self.sway.width, self.sway.height
        box = (w // 2 - 110, h // 2 - 20, 40, 40)
        shot = self.sway.screenshot(OUTPUTS[0])
        return shot.fraction((255, 0, 0), box) > 0.15 and shot.fraction(DIALOG_FACE, box) > 0.2

    def wake(self):
        self.sway.key("Shift_L")
        self.assertTrue(harness.wait_until(self.prompt_shown, timeout=20), "no password prompt")

    def test_the_prompt_opens_on_one_output_while_the_other_animates(self):
        self.protect("abc")
        saver = self.start_saver()
        self.wake()
        other = self.sway.screenshot(OUTPUTS[1])
        self.assertFalse(self.prompt_shown(OUTPUTS[1]), "the prompt shows on both outputs")
        self.sway.wait_changed(OUTPUTS[1], other)
        self.assertTrue(self.prompt_shown(), "the prompt went away by itself")
        self.sway.type("abc")
        self.sway.key("Return")
        self.assertEqual(0, saver.wait(10.0), saver.stderr())

    def test_only_the_password_ends_a_protected_saver(self):
        self.protect("abc")
        saver = self.start_saver()
        self.wake()
        self.sway.type("wrong")
        self.sway.key("Return")
        self.assertTrue(harness.wait_until(self.notice_shown, timeout=20), "no wrong-password notice")
        # It gives way only once the next guess may be given (a second
        # later), and never by itself: Return until it goes.
        for _ in range(40):
            self.sway.key("Return")
            if harness.wait_until(lambda: not self.notice_shown(), timeout=1.0):
                break
        self.assertIsNone(saver.wait(1.5), "a wrong password ended the saver")
        self.sway.wait_covered(OUTPUTS)
        self.assertTrue(harness.wait_until(lambda: not self.prompt_shown(), timeout=20))
        self.wake()
        self.sway.type("abc")
        self.sway.key("Return")
        self.assertEqual(0, saver.wait(10.0), saver.stderr())
        self.assertTrue(self.background_back(OUTPUTS))


@unittest.skipUnless(DUD and LOCKING and sway.available(),
                     "needs a compositor with a session lock (see test_wayland_lock.py)")
class LockTest(SwayCase):
    """What only a real lock does: another workspace shows nothing of the
    desktop, and a saver that dies leaves the session locked."""

    def test_another_workspace_stays_covered(self):
        self.protect("abc")
        saver = self.start_saver()
        self.sway.swaymsg("workspace", "2")
        self.wait_animated(OUTPUTS)
        self.assertTrue(saver.alive())

    def test_a_killed_saver_leaves_the_session_locked(self):
        saver = self.start_saver()
        saver.signal(signal.SIGKILL)
        self.assertIsNotNone(saver.wait(10.0))
        # The compositor keeps the outputs blank; the desktop never shows.
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            for n in OUTPUTS:
                self.assertLess(self.sway.screenshot(n).fraction(sway.BACKGROUND), 0.01, n)


@unittest.skipUnless(HACK and sway.available(), "needs DUD_HACK, sway, grim and wtype")
class HackTest(SwayCase):
    """dud-hack on sway: layer surfaces without input, as an overlay, and as a
    lock screen's guest on a connected socket."""

    def guest(self, *args, env=None):
        """dud-hack with nothing but a connected WAYLAND_SOCKET."""
        conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        conn.connect(os.path.join(self.sway.runtime_dir, self.sway.socket))
        extra = {"WAYLAND_DISPLAY": None, "SWAYSOCK": None, "WAYLAND_SOCKET": conn.fileno()}
        extra.update(env or {})
        p = self.sway.run(HACK, *args, env=extra, pass_fds=(conn.fileno(),))
        conn.close()
        return p

    def test_the_guest_animates_every_output_and_ends_on_sigterm(self):
        hack = self.guest()
        self.wait_animated(OUTPUTS)
        hack.signal(signal.SIGTERM)
        self.assertEqual(0, hack.wait(10.0), hack.stderr())
        self.assertEqual("", hack.stderr())
        self.assertTrue(self.background_back(OUTPUTS))

    def test_the_guest_draws_only_the_output_it_is_named(self):
        hack = self.guest(env={"SWAYLOCK_PLUGIN_OUTPUT_NAME": "HEADLESS-2"})
        self.wait_animated(["HEADLESS-2"])
        self.assertGreater(self.sway.screenshot("HEADLESS-1").fraction(sway.BACKGROUND), 0.99)
        hack.terminate()
        self.assertEqual(0, hack.wait(10.0), hack.stderr())

    def test_an_unknown_output_name_is_refused_in_one_line(self):
        hack = self.guest(env={"SWAYLOCK_PLUGIN_OUTPUT_NAME": "NOWHERE-9"})
        self.assertEqual(69, hack.wait(10.0))
        self.assertIn("NOWHERE-9", one_line(hack.stderr()))

    def test_overlay_and_wallpaper_follow_outputs_and_take_no_input(self):
        for args in ([], ["-wallpaper"]):
            with self.subTest(args=args):
                hack = self.sway.run(HACK, *args)
                self.wait_animated(OUTPUTS)
                name = self.sway.create_output()
                self.sway.wait_covered([name])
                self.sway.swaymsg("output", name, "disable")  # gone while drawn on
                self.sway.key("a")  # neither takes keys
                self.assertIsNone(hack.wait(1.0))
                self.wait_animated(OUTPUTS)
                hack.terminate()
                self.assertEqual(0, hack.wait(10.0), hack.stderr())
                self.assertTrue(self.background_back(OUTPUTS))


@unittest.skipUnless(DUD and HACK and sway.available(), "needs DUD_BIN, DUD_HACK and sway")
class NoCompositorTest(unittest.TestCase):
    """WAYLAND_DISPLAY names no compositor that answers: the saver runs
    through X11 and says so in one line, or ends with one line and 69."""

    ENV = {"WAYLAND_DISPLAY": "/nonexistent/wayland-9", "XDG_RUNTIME_DIR": "/nonexistent"}

    def test_without_x11_each_program_ends_with_one_line(self):
        with harness.XServer(320, 240) as x:
            for binary, args in ((DUD, ["/s"]), (HACK, [])):
                with self.subTest(program=os.path.basename(binary)):
                    p = x.run_dud(*args, binary=binary, env=dict(self.ENV, DISPLAY=None))
                    self.assertEqual(69, p.wait(10.0), p.stderr())
                    self.assertIn("wayland-9", one_line(p.stderr()))

    def test_with_x11_the_saver_runs_there_and_says_so(self):
        with harness.XServer(320, 240) as x:
            saver = x.run_dud("/s", env=self.ENV)
            x.wait_saver_ready(saver)
            self.assertIn("running through X11", one_line(saver.stderr()))
            x.key("a")
            self.assertEqual(0, saver.wait(10.0), saver.stderr())


if __name__ == "__main__":
    unittest.main()
