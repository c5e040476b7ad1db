"""The saver against other programs and a failing X server: its window
destroyed or unmapped by another client, the server gone, the keyboard held
by another client at start, a link planted at the lock path, and termination
signals in every state. Each test gets a fresh server.

Run by CTest with DUD_BIN set, or by hand:
DUD_BIN=build/dud python3 tests/e2e/test_hostile.py
"""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_password import normalized  # noqa: E402

WIDTH, HEIGHT = 640, 480
START = (100, 100)
DIALOG_FACE = (192, 192, 192)
# Exit codes: no display, no lock, the display's connection broke, the
# keyboard kept by another program.
NO_DISPLAY, NO_LOCK, DISPLAY_LOST, KEYBOARD_TAKEN = 69, 73, 74, 75
# How long the program gets to end or to take the screen back: bounds that
# catch a hang or a lost cover, wide enough for a sanitizer build on a loaded
# machine; how fast it reacts is measured by scripts/measure-response.
PROMPTLY = 5.0


def one_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[0] if len(lines) == 1 else None


SHM_DEST = 0o1000  # a segment's mode bit: removed once the last process lets go


def segments(pid):
    """The System V shared-memory segments pid made: (id, mode, bytes)."""
    found = []
    with open("/proc/sysvipc/shm") as f:
        next(f)
        for line in f:
            field = line.split()
            if int(field[4]) == pid:
                found.append((int(field[1]), int(field[2], 8), int(field[3])))
    return found


class HostileTest(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(WIDTH, HEIGHT)
        self.x.start()
        self.addCleanup(self.x.stop)
        # A lock directory of the test's own, so that tests running at once
        # on other servers are not affected by what is planted in it.
        self.runtime = tempfile.mkdtemp(prefix="dud-runtime-")
        self.addCleanup(shutil.rmtree, self.runtime, True)

    def launch(self, *args, **env):
        env.setdefault("XDG_RUNTIME_DIR", self.runtime)
        return self.x.run_dud(*args, env=env)

    def protect(self, on):
        with open(os.path.join(self.x.windir, "control.ini"), "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=%d\n[ScreenSaver]\nPassword=%s\n"
                    % (1 if on else 0, normalized("abc")))

    def start_saver(self):
        self.x.mousemove(*START)
        saver = self.launch("/s")
        try:
            window = self.x.wait_for_window(pid=saver.pid, timeout=10)
        except TimeoutError:
            self.fail("no saver window; exit %r, stderr: %s" % (saver.wait(0), saver.stderr()))
        try:
            self.x.wait_saver_ready(saver)
        except TimeoutError as e:
            self.fail("%s; exit %r, stderr: %s" % (e, saver.wait(0), saver.stderr()))
        self.assertTrue(saver.alive(), saver.stderr())
        return saver, window

    def covered(self):
        return self.x.screenshot().fraction(self.x.root_colour) == 0.0

    def prompt_shown(self):
        box = (WIDTH // 2 - 100, HEIGHT // 2 - 40, 200, 80)
        return self.x.screenshot().fraction(DIALOG_FACE, box) > 0.3

    def assert_ends_cleanly(self, proc, what, codes=(0,), within=PROMPTLY):
        code = proc.wait(within)
        if code is None:
            proc.kill()
            self.fail("%s: still running after %.1f s" % (what, within))
        self.assertIn(code, codes, "%s: exit %r, stderr: %s" % (what, code, proc.stderr()))

    # ---- the window taken away by another client ----

    def test_a_protected_saver_taken_off_the_screen_comes_back_at_once(self):
        self.protect(True)
        for action in ("windowclose", "windowunmap"):
            with self.subTest(action=action):
                saver, window = self.start_saver()
                self.x.xdotool(action, str(window))
                back = lambda: (self.x.grabs() == (True, True) and self.covered()
                                and self.x.search(pid=saver.pid) != [])
                self.assertTrue(self.x.wait_until(back, timeout=PROMPTLY),
                                "the screen or the input stayed free after %s" % action)
                self.assertTrue(saver.alive(), saver.stderr())
                # Still the saver: a key asks for the password, and the
                # password ends it.
                self.x.key("shift")
                self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=5), "no prompt")
                time.sleep(0.3)
                self.x.type("abc")
                self.x.key("Return")
                self.assert_ends_cleanly(saver, "the password after %s" % action)

    def test_a_protected_saver_outlasts_a_program_that_keeps_taking_it_away(self):
        # Each new window is closed or unmapped as soon as it shows, twenty
        # times; once that stops the cover and both grabs are back.
        self.protect(True)
        saver, _ = self.start_saver()
        for i in range(20):
            for window in self.x.search(pid=saver.pid):
                self.x.xdotool("windowunmap" if i % 3 == 0 else "windowclose", str(window),
                               check=False)
            time.sleep(0.1)
        back = lambda: (self.x.grabs() == (True, True) and self.covered()
                        and self.x.search(pid=saver.pid) != [])
        self.assertTrue(self.x.wait_until(back, timeout=PROMPTLY), "the cover did not come back")
        self.assertTrue(saver.alive(), saver.stderr())
        saver.terminate()
        self.assert_ends_cleanly(saver, "SIGTERM")

    def test_the_shared_memory_follows_the_window_and_goes_with_the_saver(self):
        # Each segment is marked for removal as soon as it is attached, so
        # that none outlives the saver, even killed; a window taken away
        # takes its images with it, whatever its replacement makes.
        self.protect(True)
        for end in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(end=end.name):
                saver, window = self.start_saver()
                self.addCleanup(saver.kill)
                self.assertTrue(self.x.wait_until(lambda: len(segments(saver.pid)) == 2,
                                                  timeout=PROMPTLY),
                                "not two images: %r" % segments(saver.pid))
                for _ in range(3):
                    self.x.xdotool("windowclose", str(window))
                    back = [w for w in self.x.search(pid=saver.pid) if w != window]
                    self.assertTrue(self.x.wait_until(
                        lambda: back or back.extend(w for w in self.x.search(pid=saver.pid)
                                                    if w != window), timeout=PROMPTLY),
                        "no new window")
                    window = back[0]
                    self.assertTrue(self.x.wait_until(lambda: len(segments(saver.pid)) == 2,
                                                      timeout=PROMPTLY),
                                    "images of a window gone are left: %r"
                                    % segments(saver.pid))
                self.assertTrue(saver.alive(), saver.stderr())
                self.assertEqual([s for s in segments(saver.pid) if not s[1] & SHM_DEST], [])
                saver.signal(end)
                self.assertIsNotNone(saver.wait(PROMPTLY), "still running after %s" % end.name)
                self.assertTrue(self.x.wait_until(lambda: segments(saver.pid) == [],
                                                  timeout=PROMPTLY),
                                "segments outlive the saver: %r" % segments(saver.pid))

    def test_an_unprotected_saver_taken_off_the_screen_ends_and_frees_its_lock(self):
        self.protect(False)
        for action in ("windowclose", "windowunmap"):
            with self.subTest(action=action):
                saver, window = self.start_saver()
                self.x.xdotool(action, str(window))
                self.assert_ends_cleanly(saver, action)
                # Let go with its connection, which the server may close a
                # moment after the exit.
                self.assertTrue(self.x.wait_until(lambda: self.x.grabs() == (False, False),
                                                  timeout=5), "input is still grabbed")
                # The lock went with it: the next saver starts.
                again, _ = self.start_saver()
                again.terminate()
                self.assert_ends_cleanly(again, "SIGTERM to the next saver")

    def test_sigterm_after_the_window_was_destroyed_ends_it(self):
        # The end of a saver must not wait for its own window's unmap, which
        # a destroyed window never sends.
        self.protect(True)
        saver, window = self.start_saver()
        self.x.xdotool("windowclose", str(window))
        saver.terminate()
        self.assert_ends_cleanly(saver, "SIGTERM")

    # ---- the X server gone ----

    def test_a_broken_connection_ends_it_promptly_with_one_line(self):
        for mode in ("/s", "/c"):
            for how in ("server killed", "client killed"):
                with self.subTest(mode=mode, how=how):
                    x = harness.XServer(WIDTH, HEIGHT)
                    x.start()
                    self.addCleanup(x.stop)
                    x.mousemove(*START)
                    proc = x.run_dud(mode, env={"XDG_RUNTIME_DIR": self.runtime})
                    window = x.wait_for_window(pid=proc.pid, timeout=10)
                    # Running its loop, not still starting up.
                    if mode == "/s":
                        x.wait_saver_ready(proc)
                    else:
                        box = x.window_geometry(window)
                        self.assertTrue(x.wait_until(
                            lambda: x.screenshot().fraction(DIALOG_FACE, box) > 0.3, timeout=20),
                            "the setup dialog is not drawn")
                    if how == "server killed":
                        x.kill_server()
                    else:
                        x.xdotool("windowkill", str(window))
                    self.assert_ends_cleanly(proc, how, codes=(DISPLAY_LOST,))
                    line = one_line(proc.stderr())
                    self.assertIsNotNone(line, "stderr: %r" % proc.stderr())
                    self.assertIn("display", line)
                    x.stop()

    # ---- termination signals in every state ----

    def open_setup(self):
        proc = self.launch("/c")
        self.x.wait_for_window(name="Bezier Setup", timeout=10)
        return proc

    def open_prompt(self):
        self.protect(True)
        saver, _ = self.start_saver()
        self.x.key("shift")
        self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=5), "no prompt")
        return saver

    def test_sigterm_and_sigint_end_dialogs_and_the_prompt(self):
        for state, start, codes in (("setup dialog", self.open_setup, (1,)),
                                    ("password prompt", self.open_prompt, (0,))):
            for sig in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(state=state, signal=sig.name):
                    proc = start()
                    time.sleep(0.3)
                    proc.signal(sig)
                    self.assert_ends_cleanly(proc, "%s in the %s" % (sig.name, state), codes)
                    self.assertEqual(proc.stderr(), "")

    def test_sigpipe_leaves_it_running_in_every_state(self):
        # A closed pipe is no reason to end; SIGTERM after it still ends the
        # program as usual.
        def saver():
            self.protect(False)
            return self.start_saver()[0]

        for state, start, codes in (("setup dialog", self.open_setup, (1,)), ("saver", saver, (0,)),
                                    ("password prompt", self.open_prompt, (0,))):
            with self.subTest(state=state):
                proc = start()
                proc.signal(signal.SIGPIPE)
                proc.terminate()
                self.assert_ends_cleanly(proc, "SIGPIPE then SIGTERM in the %s" % state, codes)

    # ---- the keyboard held by another client ----

    def test_a_keyboard_held_by_another_program_keeps_the_screen_uncovered(self):
        self.assertTrue(self.x.hold_keyboard())
        self.x.mousemove(*START)
        saver = self.launch("/s")
        deadline = time.monotonic() + 8
        seen_covered = False
        while saver.wait(0.2) is None and time.monotonic() < deadline:
            seen_covered = seen_covered or bool(self.x.search(pid=saver.pid)) or self.covered()
        self.assertFalse(seen_covered, "the screen was covered without the keyboard")
        self.assert_ends_cleanly(saver, "a saver without the keyboard", (KEYBOARD_TAKEN,), 0.1)
        self.assertIsNotNone(one_line(saver.stderr()), saver.stderr())
        self.assertIn("keyboard", saver.stderr())

    # ---- the instance lock ----

    def lock_path(self, display):
        # The user's login runtime directory when it is private, else one
        # under /tmp: never taken from the environment.
        uid = os.geteuid()
        run = "/run/user/%d" % uid
        st = os.lstat(run) if os.path.lexists(run) else None
        private = (st is not None and not os.path.islink(run) and os.path.isdir(run)
                   and st.st_uid == uid and st.st_mode & 0o7777 == 0o700)
        directory = run if private else "/tmp/dud-%d" % uid
        return os.path.join(directory, "dud-%d-%s.lock" % (uid, display.replace(":", "_")))

    def test_a_link_at_the_lock_path_keeps_the_saver_from_starting(self):
        # The directory exists once a saver has run.
        first, _ = self.start_saver()
        first.terminate()
        self.assert_ends_cleanly(first, "SIGTERM")
        lock = self.lock_path(self.x.display)
        os.unlink(lock)
        target = os.path.join(self.runtime, "target")
        os.symlink(target, lock)
        self.addCleanup(os.unlink, lock)
        for attempt in (1, 2):  # and a second saver does not start either
            with self.subTest(attempt=attempt):
                saver = self.launch("/s")
                self.assert_ends_cleanly(saver, "a saver with a link as its lock", (NO_LOCK,), 5)
                line = one_line(saver.stderr())
                self.assertIsNotNone(line, saver.stderr())
                self.assertIn(lock, line)
                self.assertEqual(self.x.search(pid=saver.pid), [])
        self.assertFalse(os.path.lexists(target), "the link was followed")

    def test_two_savers_on_one_display_never_both_run_however_it_is_spelled(self):
        # The second saver ends at once, never covering the screen, whatever
        # its DISPLAY says for the same display and whatever its runtime
        # directory (none, another, or one open to others, where no lock is
        # made).
        display = self.x.display
        number = display.lstrip(":")
        shared = tempfile.mkdtemp(prefix="dud-open-runtime-")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o755)
        other = tempfile.mkdtemp(prefix="dud-other-runtime-")
        self.addCleanup(shutil.rmtree, other, True)
        cases = [
            ("unix:N beside :N", {}, {"DISPLAY": "unix:" + number}),
            (":N.0 beside :N", {}, {"DISPLAY": display + ".0"}),
            (":N beside unix/:N.0", {"DISPLAY": "unix/:%s.0" % number}, {}),
            ("no runtime directory beside one", {}, {"XDG_RUNTIME_DIR": None}),
            ("another runtime directory", {}, {"XDG_RUNTIME_DIR": other}),
            ("a runtime directory open to others", {"XDG_RUNTIME_DIR": shared}, {}),
        ]
        for label, first_env, second_env in cases:
            with self.subTest(case=label):
                self.x.mousemove(*START)
                first = self.launch("/s", **first_env)
                self.x.wait_saver_ready(first)
                second = self.launch("/s", **second_env)
                self.assert_ends_cleanly(second, "the second saver (%s)" % label)
                self.assertTrue(first.alive(), "the first saver ended: %s" % first.stderr())
                first.terminate()
                self.assert_ends_cleanly(first, "SIGTERM")
        self.assertEqual(os.listdir(shared), [], "a lock was made in a shared directory")

    # ---- no display at all ----

    def test_the_setup_dialog_on_the_headless_backend_gives_one_line(self):
        proc = self.launch("/c", DUD_BACKEND="headless")
        self.assert_ends_cleanly(proc, "headless /c", (NO_DISPLAY,), within=10)
        self.assertIsNotNone(one_line(proc.stderr()), proc.stderr())


if __name__ == "__main__":
    if not os.environ.get("DUD_BIN"):
        sys.exit("test_hostile.py: set DUD_BIN to the dud program")
    unittest.main(verbosity=2)
